// The show's own MIDI input over a JACK server of the test's own (dummy back end, no sound hardware)
// from a peer on RtMidi (MidiPeer.cpp), read as the render thread reads it: the clock followed with
// its bar on the Start, and a flood through JACK's process thread into the ring, every message
// arriving in order or counted (ThreadSanitizer checks the hand-over).
#include "tests/tools/qorfx-live/JackServer.h"
#include "tests/tools/qorfx-live/MidiPeerProcess.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"
#include "tools/qorfx-live/MidiClock.h"
#include "tools/qorfx-live/MidiInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace qorfx::test {

namespace {

[[maybe_unused]] const auto* const jack = ::testing::AddGlobalTestEnvironment(new JackServer);

// The last number after `prefix` in `text`, or NAN.
double lastNumberAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.rfind(prefix);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + prefix.size());
}

TEST(MidiClockOverJack, TheShowFollowsTheClocksTempoAndPutsTheBarOnTheStart) {
    constexpr double kBpm = 126.0, kFrame = 1.0 / 60.0;
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    live::MidiInput input;
    hosttool::Failure failure;
    ASSERT_TRUE(input.open(peer.port(), failure)) << failure.message;
    EXPECT_EQ(input.port(), "jack: " + peer.port());

    // The clock read as the render thread does, every few milliseconds, while the peer plays.
    live::MidiClock clock;
    std::atomic<bool> playing{true};
    std::thread peerPlays([&] {
        EXPECT_TRUE(peer.run("clock 126 8"));
        playing = false;
    });
    live::MidiMessage message;
    double startNs = NAN;
    double worst = 0.0;
    int bars = 0;
    const double bar = 4 * 60.0 / kBpm;
    while (playing) {
        while (input.ring().pop(message)) {
            clock.take(message);
        }
        if (std::isnan(startNs)) {
            startNs = lastNumberAfter(peer.out(), "peer: start at ");
        }
        const auto now = live::MidiClock::Clock::now();
        const double since = std::chrono::duration<double>(now.time_since_epoch()).count() - startNs * 1e-9;
        // Each bar's start as it comes, once two beats of clock have steadied the tempo.
        if (!std::isnan(startNs) && since > 0.5 && clock.leads(now) && since > (bars + 1) * bar && since < 7.5) {
            ++bars;
            const auto downbeat = live::MidiClock::Clock::time_point(std::chrono::nanoseconds(
                std::llround(startNs + bars * bar * 1e9)));
            const double phase = clock.barPhase(downbeat);
            worst = std::max(worst, std::fabs(phase < 0.5 ? phase : phase - 1.0) * bar);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    peerPlays.join();
    std::printf("[figures] clock over JACK: %.2f BPM, worst bar %.1f ms over %d bars\n", clock.bpm(), 1000 * worst,
                bars);
    EXPECT_NEAR(clock.bpm(), kBpm, 0.5);
    EXPECT_GE(bars, 3);
    EXPECT_LE(worst, kFrame);
}

// 5000 controller changes a second for two seconds, the values counting 0 to 127 over and over.
TEST(MidiOverJack, AFloodReachesTheReaderInOrderWithoutALock) {
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    live::MidiInput input;
    hosttool::Failure failure;
    ASSERT_TRUE(input.open(peer.port(), failure)) << failure.message;
    std::atomic<bool> playing{true};
    std::thread peerPlays([&] {
        EXPECT_TRUE(peer.run("flood 1 7 5000 2"));
        playing = false;
    });
    live::MidiMessage message;
    int64_t taken = 0, last = 0;
    bool ordered = true;
    for (bool done = false; !done;) {
        done = !playing.load();
        while (input.ring().pop(message)) {
            ordered = ordered && message.bytes[0] == 0xB0 && message.bytes[1] == 7 && message.nanoseconds >= last &&
                      message.bytes[2] == (37 * (taken + 1)) % 128;
            last = message.nanoseconds;
            ++taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    peerPlays.join();
    EXPECT_TRUE(ordered);
    EXPECT_GE(taken, 9000);
    EXPECT_EQ(input.ring().takeDropped(), 0u) << "a frame's messages fit the ring many times over";
}

} // namespace

} // namespace qorfx::test
