// Nets that load the same model share one read-only copy of its weights, also when several worker
// threads load it for the first time at once, and each still computes the same outputs.
#include "fx/net/ModelWeights.h"
#include "fx/net/Net.h"
#include "fx/net/models/Models.h"

#include "tests/fx/net/TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

const fx::NetModel& model = fx::FaceModel;

std::vector<float> faceOutputs(fx::Net& net) {
    const std::vector<float> in =
        qorfx::test::randomValues(static_cast<size_t>(model.tensors[model.input].count()), 9, 0.0f, 1.0f);
    std::copy(in.begin(), in.end(), net.inputData());
    net.run();
    return std::vector<float>(net.outputData(), net.outputData() + model.tensors[model.output].count());
}

TEST(SharedWeights, OneCopyWhileAnyHoldsIt) {
    const auto first = fx::sharedModelWeights(model);
    EXPECT_EQ(fx::sharedModelWeights(model), first);
    EXPECT_NE(fx::sharedModelWeights(fx::SegmentationWideModel), first);
}

TEST(SharedWeights, ThreadsLoadingAtOnceShareOneCopyAndAgree) {
    // Released before the threads start, so their loads build the weights anew.
    const std::vector<float> expected = [] {
        fx::Net alone;
        alone.load(model);
        return faceOutputs(alone);
    }();

    constexpr int kThreads = 4;
    std::atomic<int> waiting{kThreads};
    std::vector<std::shared_ptr<const fx::ModelWeights>> weights(kThreads);
    std::vector<std::vector<float>> outputs(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Start together so the first loads race.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            fx::Net net;
            net.load(model);
            weights[static_cast<size_t>(i)] = fx::sharedModelWeights(model);
            outputs[static_cast<size_t>(i)] = faceOutputs(net);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(weights[static_cast<size_t>(i)], weights[0]) << "thread " << i;
        EXPECT_TRUE(qorfx::test::sameBits(outputs[static_cast<size_t>(i)], expected)) << "thread " << i;
    }
}

} // namespace
