// The command queue that hands changes from the OSC thread to the render thread: every change once
// and in order, or counted as dropped when the queue is full.
#include "tools/qorfx-live/CommandQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace qorfx::live {

namespace {

TEST(CommandQueue, EveryChangeArrivesOnceAndInOrderOrIsCountedDropped) {
    CommandQueue queue;
    constexpr int kPushed = 20000;
    std::atomic<int> dropped{0};
    std::thread sender([&] {
        for (int i = 0; i < kPushed; ++i) {
            if (!queue.push(makeCommand(ShowCommand::Kind::Set, Source::Osc, 0, static_cast<double>(i)))) {
                dropped.fetch_add(1);
            }
        }
    });
    std::vector<ShowCommand> taken;
    std::vector<double> seen;
    while (static_cast<int>(seen.size()) + dropped.load() < kPushed) {
        if (queue.tryTake(taken)) {
            for (const auto& c : taken) {
                seen.push_back(c.value);
            }
        }
    }
    sender.join();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::set<double>(seen.begin(), seen.end()).size(), seen.size());
}

TEST(CommandQueue, AFullQueueDropsNewChanges) {
    CommandQueue queue;
    for (size_t i = 0; i < CommandQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.push(makeCommand(ShowCommand::Kind::Bpm, Source::Osc, -1, 120.0)));
    }
    EXPECT_FALSE(queue.push(makeCommand(ShowCommand::Kind::Bpm, Source::Osc, -1, 130.0)));
    std::vector<ShowCommand> taken;
    ASSERT_TRUE(queue.tryTake(taken));
    EXPECT_EQ(taken.size(), CommandQueue::kCapacity);
    EXPECT_TRUE(queue.push(makeCommand(ShowCommand::Kind::Bpm, Source::Osc, -1, 130.0)));
}

} // namespace

} // namespace qorfx::live
