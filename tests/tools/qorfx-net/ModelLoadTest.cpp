// qorfx-net's model load: a model the executor refuses stops the run with a message naming the
// model and its fault, never a run over nothing loaded.
#include "tools/qorfx-net/ModelChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::net {

namespace {

TEST(ModelLoad, AModelWithAFaultFailsNamingTheModelAndTheFault) {
    const ModelChoice& square = *findModel("square");
    fx::NetModel inputBeyondTensors = *square.model;
    inputBeyondTensors.input = inputBeyondTensors.tensorCount + 3;
    // A negative size throws inside the load, as its allocation would.
    std::vector<fx::TensorShape> shapes(square.model->tensors,
                                        square.model->tensors + square.model->tensorCount);
    shapes[static_cast<size_t>(square.model->input)].h = -1;
    fx::NetModel negativeSize = *square.model;
    negativeSize.tensors = shapes.data();

    struct Case {
        ModelChoice choice;
        bool loads;
        std::vector<std::string> says; // parts of the message, in order
    };
    const Case cases[] = {
        {square, true, {}},
        {*findModel("body-full"), true, {}},
        {{"broken", &inputBeyondTensors, ModelKind::Segmentation, 0.0f, 1.0f},
         false,
         {"cannot load model 'broken': ", "input tensor " + std::to_string(inputBeyondTensors.input),
          "is not among the"}},
        {{"negative", &negativeSize, ModelKind::Segmentation, 0.0f, 1.0f},
         false,
         {"cannot load model 'negative': ", "is negative"}},
    };
    for (const Case& c : cases) {
        fx::Net net;
        hosttool::Failure failure;
        EXPECT_EQ(loadModel(c.choice, net, failure), c.loads) << c.choice.name << ": " << failure.message;
        EXPECT_EQ(net.isLoaded(), c.loads) << c.choice.name;
        EXPECT_EQ(static_cast<int>(failure.code),
                  static_cast<int>(c.loads ? hosttool::ExitCode::Ok : hosttool::ExitCode::Plugin))
            << c.choice.name;
        size_t from = 0;
        for (const std::string& part : c.says) {
            const size_t at = failure.message.find(part, from);
            EXPECT_NE(at, std::string::npos) << c.choice.name << ": '" << part << "' in " << failure.message;
            from = at == std::string::npos ? from : at + part.size();
        }
        EXPECT_EQ(failure.message.rfind("cannot load model '" + std::string(c.choice.name) + "': ", 0) == 0,
                  !c.loads)
            << failure.message;
    }
}

} // namespace

} // namespace qorfx::net
