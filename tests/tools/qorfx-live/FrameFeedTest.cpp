// The frame feed that reads the input on a thread of its own: a file loops at its own rate, a stream
// that ends or fails says why once, and taking a frame never waits for the reader.
#include "tools/qorfx-live/FrameFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorfx::live {

namespace {

using namespace std::chrono_literals;

// Frames of 2x2 pixels whose red channel is the frame's index; `frames` of them, or an error or a
// read that blocks (until released) after them.
class CountingSource : public hosttool::FrameSource {
  public:
    enum class After { End, Error, Block };
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        std::atomic<int> blocked{0};
    };

    CountingSource(int frames, After after, Gate* gate) : frames(frames), after(after), gate(gate) {
        clip = hosttool::ClipInfo{2, 2, hosttool::Rational{200, 1}, frames};
    }
    const hosttool::ClipInfo& info() const override { return clip; }
    bool next(hosttool::Frame& frame, hosttool::Failure& failure) override {
        if (index >= frames) {
            if (after == After::Error) {
                return hosttool::fail(failure, hosttool::ExitCode::Input, "cannot read 'counting': gone");
            }
            if (after == After::Block) {
                gate->blocked.fetch_add(1);
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->released.wait(lock, [&] { return gate->open; });
            }
            return false;
        }
        frame.index = index;
        frame.time = static_cast<double>(index) / clip.rate.value();
        frame.picture.resize(2, 2);
        frame.picture.rgba[0] = static_cast<uint8_t>(index);
        ++index;
        return true;
    }

  private:
    hosttool::ClipInfo clip;
    int frames;
    After after;
    Gate* gate;
    int index = 0;
};

struct FeedRun {
    std::atomic<int> opened{0};
    FrameFeed feed;
};

SourceOpener countingOpener(FeedRun& run, int frames, CountingSource::After after,
                            CountingSource::Gate* gate = nullptr) {
    return [&run, frames, after, gate](std::unique_ptr<hosttool::FrameSource>& source, bool& still,
                                       hosttool::Failure&) {
        run.opened.fetch_add(1);
        still = false;
        source = std::make_unique<CountingSource>(frames, after, gate);
        return true;
    };
}

// Takes frames for up to `seconds`, until `done` says so; the indices seen, in order.
template <typename Done> std::vector<int64_t> takeFrames(FrameFeed& feed, double seconds, Done done) {
    std::vector<int64_t> seen;
    hosttool::Frame frame;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && !done(seen)) {
        if (feed.takeNewest(frame)) {
            EXPECT_EQ(frame.picture.rgba[0], static_cast<uint8_t>(frame.index));
            seen.push_back(frame.index);
        }
        std::this_thread::sleep_for(1ms);
    }
    return seen;
}

TEST(FrameFeed, AFileLoopsFromItsStartAtItsOwnRate) {
    FeedRun run;
    hosttool::Failure failure;
    ASSERT_TRUE(
        run.feed.open(countingOpener(run, 5, CountingSource::After::End), FrameFeed::Mode::Loop, failure));
    run.feed.start();
    // 5 frames at 200 fps: a loop every 25 ms.
    const auto seen = takeFrames(run.feed, 10.0, [&](const auto&) { return run.opened.load() >= 4; });
    run.feed.stop();
    ASSERT_GE(run.opened.load(), 4);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 4);
    EXPECT_TRUE(run.feed.takeEnding().empty());
}

struct EndingCase {
    const char* name;
    FrameFeed::Mode mode;
    CountingSource::After after;
    std::string reason;
};

TEST(FrameFeed, AStreamThatEndsOrFailsLeavesItsLastFrameAndSaysWhyOnce) {
    const std::vector<EndingCase> cases = {
        {"camera stream ends", FrameFeed::Mode::Stream, CountingSource::After::End, "the input ended"},
        {"camera read fails", FrameFeed::Mode::Stream, CountingSource::After::Error,
         "cannot read 'counting': gone"},
        {"file read fails", FrameFeed::Mode::Loop, CountingSource::After::Error,
         "cannot read 'counting': gone"},
    };
    for (const auto& c : cases) {
        FeedRun run;
        hosttool::Failure failure;
        ASSERT_TRUE(run.feed.open(countingOpener(run, 3, c.after), c.mode, failure)) << c.name;
        run.feed.start();
        std::string reason;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (reason.empty() && std::chrono::steady_clock::now() < end) {
            reason = run.feed.takeEnding();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_TRUE(run.feed.takeEnding().empty()) << c.name << ": said twice";
        hosttool::Frame frame;
        // The newest frame is the last one read, whether or not it was taken before.
        if (run.feed.takeNewest(frame)) {
            EXPECT_EQ(frame.index, 2) << c.name;
        }
        run.feed.stop();
        EXPECT_EQ(run.opened.load(), 1) << c.name;
    }
}

TEST(FrameFeed, TakingNeverWaitsForAReaderThatIsBlocked) {
    FeedRun run;
    CountingSource::Gate gate;
    hosttool::Failure failure;
    ASSERT_TRUE(run.feed.open(countingOpener(run, 2, CountingSource::After::Block, &gate),
                              FrameFeed::Mode::Stream, failure));
    run.feed.start();
    while (gate.blocked.load() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    // The reader now sits in a read that never returns by itself: were taking to wait for it, this
    // would hang.
    hosttool::Frame frame;
    for (int i = 0; i < 1000; ++i) {
        run.feed.takeNewest(frame);
        EXPECT_TRUE(run.feed.takeEnding().empty());
    }
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.released.notify_all();
    run.feed.stop();
}

TEST(FrameFeed, AnEmptyInputIsAnErrorAtOpen) {
    FeedRun run;
    hosttool::Failure failure;
    EXPECT_FALSE(
        run.feed.open(countingOpener(run, 0, CountingSource::After::End), FrameFeed::Mode::Loop, failure));
    EXPECT_EQ(failure.code, hosttool::ExitCode::Input);
    EXPECT_EQ(failure.message, "the input holds no frames");
}

} // namespace

} // namespace qorfx::live
