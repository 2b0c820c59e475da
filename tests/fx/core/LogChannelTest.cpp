// The log channel on its own: delivery on the host thread only, the queue for other threads, its
// limits, and concurrent writers (this test also runs under ThreadSanitizer).
#include "fx/core/LogChannel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorfx::test {

namespace {

struct Delivery {
    std::string message;
    std::thread::id thread;
};

std::mutex deliveriesMutex; // the channel guarantees one delivering thread; this guards the test's reads
std::vector<Delivery> deliveries;

void receive(char* message) {
    std::lock_guard<std::mutex> lock(deliveriesMutex);
    deliveries.push_back({message, std::this_thread::get_id()});
}

std::vector<std::string> deliveredMessages() {
    std::lock_guard<std::mutex> lock(deliveriesMutex);
    std::vector<std::string> messages;
    for (const Delivery& delivery : deliveries) {
        messages.push_back(delivery.message);
    }
    return messages;
}

// Runs body on a new thread and waits for it.
template <typename Body> void onWorker(Body body) {
    std::thread(body).join();
}

class LogChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fx::setLogSink(receive);
        fx::flushLog(); // this thread is the host thread; nothing left over from earlier tests
        std::lock_guard<std::mutex> lock(deliveriesMutex);
        deliveries.clear();
    }
    void TearDown() override { fx::setLogSink(nullptr); }
};

using Messages = std::vector<std::string>;

TEST_F(LogChannelTest, HostThreadMessagesArriveAtOnceOthersAtTheNextFlush) {
    fx::log("host %d", 1);
    EXPECT_EQ(deliveredMessages(), Messages{"host 1"});

    onWorker([] { fx::log("worker %s", "a"); });
    EXPECT_EQ(deliveredMessages(), Messages{"host 1"});
    fx::flushLog();
    EXPECT_EQ(deliveredMessages(), (Messages{"host 1", "worker a"}));
}

TEST_F(LogChannelTest, MessagesWaitUntilTheirThreadIsNoLongerTheHostThread) {
    // Another thread flushes and so becomes the host thread: this one's messages are queued.
    onWorker([] { fx::flushLog(); });
    fx::log("queued while another thread is the host thread");
    EXPECT_EQ(deliveredMessages(), Messages{});
    fx::flushLog();
    EXPECT_EQ(deliveredMessages(), Messages{"queued while another thread is the host thread"});
}

TEST_F(LogChannelTest, FortyQueuedMessagesDeliverTheFirstThirtyTwoInOrder) {
    onWorker([] {
        for (int i = 0; i < 40; ++i) {
            fx::log("message %d", i);
        }
    });
    fx::flushLog();
    Messages expected;
    for (int i = 0; i < fx::kLogQueueMax; ++i) {
        expected.push_back("message " + std::to_string(i));
    }
    EXPECT_EQ(deliveredMessages(), expected);
    fx::flushLog();
    EXPECT_EQ(deliveredMessages().size(), expected.size()) << "the dropped eight never arrive";
}

TEST_F(LogChannelTest, LongMessagesAreCutTo2047Characters) {
    struct Case {
        size_t length;
        size_t delivered;
    };
    const Case cases[] = {{0, 0}, {2046, 2046}, {2047, 2047}, {2048, 2047}, {5000, 2047}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        // Both paths: delivered at once on the host thread, and queued from a worker.
        fx::log("%s", text.c_str());
        onWorker([&] { fx::log("%s", text.c_str()); });
        fx::flushLog();
        const Messages messages = deliveredMessages();
        ASSERT_EQ(messages.size(), 2u) << "length " << c.length;
        for (const std::string& message : messages) {
            EXPECT_EQ(message, std::string(c.delivered, 'x')) << "length " << c.length;
        }
        std::lock_guard<std::mutex> lock(deliveriesMutex);
        deliveries.clear();
    }
}

TEST_F(LogChannelTest, WithoutCallbackAFlushStillEmptiesTheQueue) {
    fx::setLogSink(nullptr);
    onWorker([] { fx::log("lost 1"); });
    fx::flushLog();
    fx::setLogSink(receive);
    fx::flushLog();
    EXPECT_EQ(deliveredMessages(), Messages{});
}

TEST_F(LogChannelTest, ClearingTheCallbackDropsWhatWasQueued) {
    onWorker([] { fx::log("queued with a callback set"); });
    fx::setLogSink(nullptr);
    fx::flushLog();
    fx::setLogSink(receive);
    fx::flushLog();
    EXPECT_EQ(deliveredMessages(), Messages{});
}

TEST_F(LogChannelTest, CallbackRunsOutsideTheLock) {
    // A callback whose worker logs and is waited for: it would never finish if delivery held the
    // queue's lock.
    fx::setLogSink([](char* message) {
        receive(message);
        if (std::string(message) == "from the host") {
            onWorker([] { fx::log("from a worker inside the callback"); });
        }
    });
    onWorker([] { fx::log("from the host"); });
    fx::flushLog();
    fx::flushLog();
    EXPECT_EQ(deliveredMessages(), (Messages{"from the host", "from a worker inside the callback"}));
}

TEST_F(LogChannelTest, ConcurrentWritersAreDeliveredOnlyOnTheHostThreadInTheirOrder) {
    constexpr int kWriters = 4;
    constexpr int kMessagesPerWriter = 200;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            for (int i = 0; i < kMessagesPerWriter; ++i) {
                fx::log("%d %d", w, i);
            }
        });
    }
    // The host keeps flushing while the writers run.
    for (int i = 0; i < 1000; ++i) {
        fx::flushLog();
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    fx::flushLog();

    std::lock_guard<std::mutex> lock(deliveriesMutex);
    std::vector<int> nextFrom(kWriters, 0);
    for (const Delivery& delivery : deliveries) {
        EXPECT_EQ(delivery.thread, std::this_thread::get_id()) << delivery.message;
        int writer = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(delivery.message.c_str(), "%d %d", &writer, &index), 2) << delivery.message;
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << delivery.message;
        // Messages of one writer arrive in the order raised; dropped ones leave gaps.
        EXPECT_GE(index, nextFrom[writer]) << delivery.message;
        nextFrom[writer] = index + 1;
    }
    EXPECT_GE(deliveries.size(), static_cast<size_t>(fx::kLogQueueMax));
}

} // namespace

} // namespace qorfx::test
