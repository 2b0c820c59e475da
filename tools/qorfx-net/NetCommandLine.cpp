#include "tools/qorfx-net/NetCommandLine.h"

#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/OptionTable.h"
#include "tools/host-tool/command-line/ToolMain.h"

#include <cstdio>

namespace qorfx::net {

namespace {

using hosttool::ExitCode;
using hosttool::Failure;

// A value option that keeps its text in `field`.
hosttool::ApplyOption<NetOptions> text(std::string NetOptions::*field) {
    return [=](NetOptions& o, const std::string& v, Failure&) { return o.*field = v, true; };
}

const hosttool::OptionTable<NetOptions>& optionTable() {
    static const hosttool::OptionTable<NetOptions> table = {
        {
            {"model", 0, "NAME", "square|wide|face|depth|pose|body-lite|body-full",
             [](NetOptions& o, const std::string& v, Failure&) {
                 o.modelName = v;
                 o.model = findModel(v);
                 return true;
             }},
            {"image", 0, "IN.png", "input picture, stretched to the model's input and normalised",
             text(&NetOptions::image)},
            {"tensor", 0, "IN.f32", "input tensor, raw little-endian float32 in the model's NHWC layout",
             text(&NetOptions::tensor)},
            {"out", 0, "OUT.f32", "output tensor as raw float32 (face: 896x16 regressors, then 896 scores)",
             text(&NetOptions::out)},
            {"picture", 0, "OUT.png",
             "with --image: the mask over the photo, the best face box, or the depth map",
             text(&NetOptions::picture)},
            {"time", 0, "N", "run N times and print the median milliseconds per run",
             [](NetOptions& o, const std::string& v, Failure& f) {
                 int64_t runs = 0;
                 if (!hosttool::parseWholeNumber(v, 1, 1e6, runs)) {
                     return hosttool::fail(f, ExitCode::Usage,
                                           "--time needs a positive count, not '" + v + "'");
                 }
                 o.runs = static_cast<int>(runs);
                 return true;
             }},
            {"memory", 0, nullptr,
             "print the tensors' planned floats (pinned and scratch) beside the sum of all tensors, and stop",
             [](NetOptions& o, const std::string&, Failure&) { return o.memory = true, true; }},
            {"kernels", 0, nullptr,
             "print the kernel paths this CPU runs, narrowest first, and stop (QORFX_NET_ISA picks one)",
             [](NetOptions& o, const std::string&, Failure&) { return o.kernels = true, true; }},
            hosttool::helpOption<NetOptions>(),
        },
        {}};
    return table;
}

const hosttool::ExitCodeTable& exitCodeTable() {
    static const hosttool::ExitCodeTable table = {
        {ExitCode::Ok, "done"},
        {ExitCode::Internal, "unexpected internal error"},
        {ExitCode::Usage,
         "bad usage: unknown option, bad value, unknown model, options missing or not going together"},
        {ExitCode::Input, "the input picture or tensor cannot be read"},
        {ExitCode::Output, "the output tensor or picture cannot be written"},
        {ExitCode::Plugin, "the model cannot be loaded (the message names its fault)"},
    };
    return table;
}

void printHelp() {
    std::printf(
        "usage: qorfx-net --model %s (--image IN.png | --tensor IN.f32) --out OUT.f32 "
        "[--picture OUT.png] [--time N]\n"
        "       qorfx-net --model %s --memory\n"
        "       qorfx-net --kernels\n\n"
        "Runs an embedded network on a PNG picture or a raw float32 tensor and writes what it sees.\n\n"
        "options:\n",
        modelNames(), modelNames());
    hosttool::printOptionTable(optionTable());
    std::printf("\n");
    hosttool::printExitCodes(exitCodeTable());
}

// What goes together: a model for everything but --kernels, one input, an output.
bool checkCombinations(const NetOptions& o, Failure& f) {
    if (o.kernels) {
        return true;
    }
    if (o.model == nullptr) {
        return hosttool::fail(f, ExitCode::Usage,
                              o.modelName.empty() ? "--model is required"
                                                  : "unknown model '" + o.modelName + "'");
    }
    if (o.memory) {
        return true;
    }
    if (o.image.empty() == o.tensor.empty()) {
        return hosttool::fail(f, ExitCode::Usage, "give exactly one of --image and --tensor");
    }
    if (o.out.empty()) {
        return hosttool::fail(f, ExitCode::Usage, "--out is required");
    }
    if (!o.picture.empty() && o.image.empty()) {
        return hosttool::fail(f, ExitCode::Usage, "--picture needs --image");
    }
    return true;
}

} // namespace

bool startUp(hosttool::Console& console, int argc, char** argv, NetOptions& options,
             hosttool::ExitCode& code) {
    return hosttool::startUp<NetOptions>(console, optionTable(), argc, argv, options, printHelp, code,
                                         checkCombinations);
}

} // namespace qorfx::net
