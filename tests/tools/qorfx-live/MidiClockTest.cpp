// MIDI in on its own: the ring between the MIDI thread and the render thread, the clock's tempo and
// bar, and soft takeover.
#include "tools/qorfx-live/MidiClock.h"
#include "tools/qorfx-live/MidiRing.h"
#include "tools/qorfx-live/ShowTempo.h"
#include "tools/qorfx-live/SoftTakeover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace qorfx::live {

namespace {

// A writer flooding the ring while the reader takes: every message arrives once, in order, or was
// counted as dropped; neither side waits for the other (ThreadSanitizer checks the hand-over).
TEST(MidiRing, AFloodArrivesInOrderOrIsCountedAsDropped) {
    constexpr int64_t kMessages = 200000;
    MidiRing ring;
    std::atomic<bool> written{false};
    std::thread writer([&] {
        for (int64_t i = 0; i < kMessages; ++i) {
            MidiMessage message;
            message.nanoseconds = i;
            message.bytes[0] = 0xB0;
            message.size = 3;
            ring.push(message);
        }
        written = true;
    });
    int64_t taken = 0, last = -1;
    bool ordered = true;
    MidiMessage message;
    for (bool done = false; !done;) {
        // Read after the writer's end is seen: nothing it pushed can be missed.
        done = written.load();
        while (ring.pop(message)) {
            ordered = ordered && message.nanoseconds > last && message.bytes[0] == 0xB0;
            last = message.nanoseconds;
            ++taken;
        }
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(taken + static_cast<int64_t>(ring.takeDropped()), kMessages);
    EXPECT_GT(taken, 0);
}

MidiMessage at(double seconds, std::initializer_list<uint8_t> bytes) {
    MidiMessage m;
    m.nanoseconds = std::llround(seconds * 1e9);
    for (const uint8_t b : bytes) {
        m.bytes[m.size++] = b;
    }
    return m;
}

MidiClock::Clock::time_point when(double seconds) {
    return MidiClock::Clock::time_point(
        std::chrono::duration_cast<MidiClock::Clock::duration>(std::chrono::duration<double>(seconds)));
}

// How far `phase` is from a bar's start, in seconds at `bpm`.
double offBar(double phase, double bpm) {
    return std::fabs(phase < 0.5 ? phase : phase - 1.0) * 4 * 60.0 / bpm;
}

// Pulses at `bpm` from `from` for `seconds`, each arriving up to `jitter` late in steps of a 2.7 ms
// JACK cycle, as a sender's clock reaches us.
void pulses(MidiClock& clock, double bpm, double from, double seconds, double jitter) {
    const double pulse = 60.0 / bpm / MidiClock::kPulsesPerBeat;
    for (int i = 0; from + i * pulse < from + seconds; ++i) {
        const double t = from + i * pulse;
        const double late = std::fmod(i * 0.37, 1.0) * jitter;
        clock.take(at(t + std::ceil(late / 0.0027) * 0.0027, {0xF8}));
    }
}

TEST(MidiClock, TheTempoAndBarFollowPulsesAndTransport) {
    constexpr double kFrame = 1.0 / 60.0;
    struct Case {
        const char* name;
        double bpm;
        double jitter;
    };
    for (const Case& c : {Case{"126 BPM, exact", 126, 0.0}, Case{"126 BPM, a slow MIDI path", 126, 0.008},
                          Case{"174 BPM", 174, 0.005}, Case{"70 BPM", 70, 0.005}}) {
        SCOPED_TRACE(c.name);
        MidiClock clock;
        // Pulses before the Start give the tempo; the Start puts the bar on its first pulse.
        pulses(clock, c.bpm, 10.0, 1.0, c.jitter);
        const double startAt = 11.0;
        clock.take(at(startAt, {0xFA}));
        pulses(clock, c.bpm, startAt, 8.0, c.jitter);
        const double bar = 4 * 60.0 / c.bpm;
        ASSERT_TRUE(clock.leads(when(startAt + 8.0)));
        EXPECT_NEAR(clock.bpm(), c.bpm, 0.5);
        for (int k = 1; startAt + k * bar < startAt + 8.0; ++k) {
            EXPECT_LE(offBar(clock.barPhase(when(startAt + k * bar)), c.bpm), kFrame) << "bar " << k;
        }
        // Stop holds the bar where it was; a Song Position Pointer at bar 3 and Continue go on there.
        const double stopAt = startAt + 8.0 + 0.25 * 60.0 / c.bpm;
        const double held = clock.barPhase(when(stopAt));
        clock.take(at(stopAt, {0xFC}));
        pulses(clock, c.bpm, stopAt, 1.0, c.jitter);
        EXPECT_NEAR(clock.barPhase(when(stopAt + 1.0)), held, 1e-9);
        clock.take(at(stopAt + 1.0, {0xF2, 32, 0})); // 32 sixteenths: bar 3's downbeat
        const double continueAt = stopAt + 1.0 + 0.001;
        clock.take(at(continueAt, {0xFB}));
        pulses(clock, c.bpm, continueAt, 2.0, c.jitter);
        EXPECT_LE(offBar(clock.barPhase(when(continueAt + bar)), c.bpm), kFrame);
        const std::string news = clock.takeNews();
        EXPECT_NE(news.find("start"), std::string::npos) << news;
        EXPECT_NE(news.find("stop\ncontinue at beat 8.00"), std::string::npos) << news;
        EXPECT_NE(news.find("tempo "), std::string::npos) << news;
    }
    // Pulses that stop: the clock no longer leads.
    MidiClock clock;
    pulses(clock, 120, 0.0, 2.0, 0.0);
    EXPECT_TRUE(clock.leads(when(2.0)));
    EXPECT_FALSE(clock.leads(when(2.5)));
}

// The show's tempo: the taps' until clock pulses come, the clock's while they come, the taps' again
// once they stop. (Link, which leads over both, is tried in its own network in LiveLinkTest.)
TEST(ShowTempo, MidiClockLeadsOverTheTapsWhileItsPulsesCome) {
    ShowTempo tempo;
    ASSERT_TRUE(tempo.setBpm(100.0, 0.0));
    tempo.update(0.0);
    EXPECT_EQ(tempo.leader(), ShowTempo::Leader::Taps);
    const double now = std::chrono::duration<double>(MidiClock::Clock::now().time_since_epoch()).count();
    // Two beats of pulses at 126 BPM, the last one now.
    const double pulse = 60.0 / 126.0 / MidiClock::kPulsesPerBeat;
    for (int i = 48; i >= 0; --i) {
        tempo.midiClock().take(at(now - i * pulse, {0xF8}));
    }
    EXPECT_NE(tempo.update(0.0).find("midi clock: tempo 126.0 BPM"), std::string::npos);
    EXPECT_EQ(tempo.leader(), ShowTempo::Leader::MidiClock);
    EXPECT_STREQ(leaderName(tempo.leader()), "MIDI clock");
    EXPECT_NEAR(tempo.bpm(), 126.0, 0.01);
    // A third of a second later without a pulse: the taps' tempo again.
    tempo.update(0.35);
    EXPECT_EQ(tempo.leader(), ShowTempo::Leader::Taps);
    EXPECT_DOUBLE_EQ(tempo.bpm(), 100.0);
}

// Where the knob is, where the parameter is, and whether the knob moves it.
TEST(SoftTakeover, AKnobTakesOverOnlyWhereItMeetsOrCrossesTheValue) {
    struct Step {
        double position;
        double value; // the parameter's, before the knob moves
        bool moves;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"at the value at once", {{0.5, 0.5, true}, {0.6, 0.5, true}}},
        {"below, then crossing upwards", {{0.1, 0.5, false}, {0.3, 0.5, false}, {0.55, 0.5, true}, {0.6, 0.55, true}}},
        {"above, then crossing downwards", {{0.9, 0.5, false}, {0.45, 0.5, true}}},
        {"a step away counts as there", {{0.5 + 0.5 / 127, 0.5, true}}},
        {"held, then the value moved elsewhere (a preset)",
         {{0.5, 0.5, true}, {0.52, 0.5, true}, {0.54, 0.9, false}, {0.95, 0.9, true}}},
        {"a jump over the value", {{0.0, 0.7, false}, {1.0, 0.7, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftTakeover takeover;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(takeover.moves(c.steps[i].position, c.steps[i].value), c.steps[i].moves) << "step " << i;
        }
    }
}

} // namespace

} // namespace qorfx::live
