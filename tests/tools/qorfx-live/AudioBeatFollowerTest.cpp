// The audio beat follower: the lock on a tracker's beats, and a file of clicks followed on its own
// thread.
#include "tools/qorfx-live/AudioBeatFollower.h"

#include "tests/tools/host-tool/DrumPatterns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qorfx::live {

namespace {

// Beats at 120 BPM from t = 1 s, as a tracker reports them: `found` says which, `jitter` how far off.
TEST(AudioBeatFollower, TheLockSettlesOnTheBeatsAndFollowsThemThroughMissesAndChanges) {
    using Clock = qorfx::live::AudioBeatFollower::Clock;
    using Lock = qorfx::live::BeatLock;
    const auto at = [](double seconds) {
        return Clock::time_point{} +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const auto beatsAt = [&](const Lock& lock, double seconds) {
        return lock.beatsAt(at(seconds));
    };
    const double jitter[] = {0.008, -0.006, 0.0, 0.01, -0.009, 0.004};
    struct Case {
        const char* name;
        double trackerBpm; // the tracker's own estimate, a few steps off
        int skipEvery;     // every n-th beat missed (0: none)
    };
    const Case cases[] = {
        {"every beat", 121.5, 0},
        {"every third beat missed", 118.0, 3},
        {"a tracker in double time", 243.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lock lock;
        for (int i = 0; i < 60; ++i) {
            if (c.skipEvery > 0 && i % c.skipEvery == c.skipEvery - 1) {
                continue;
            }
            qorfx::live::followBeat(lock, at(1.0 + 0.5 * i + jitter[i % 6]), c.trackerBpm);
        }
        ASSERT_TRUE(lock.locked);
        EXPECT_NEAR(60.0 / lock.period, 120.0, 0.5);
        // On the beat: a whole number of beats from the first, a bar every 4.
        const double beats = beatsAt(lock, 31.0);
        EXPECT_NEAR(beats, std::round(beats), 0.05);
        EXPECT_NEAR(std::fmod(std::round(beats), 4.0), 0.0, 1e-9);
    }

    // The music changes: after four beats off the old one, the lock starts again on the new.
    Lock lock;
    for (int i = 0; i < 20; ++i) {
        qorfx::live::followBeat(lock, at(0.5 * i), 120.0);
    }
    for (int i = 0; i < 20; ++i) {
        qorfx::live::followBeat(lock, at(10.13 + 0.4 * i), 150.0);
    }
    EXPECT_NEAR(60.0 / lock.period, 150.0, 0.5);
    EXPECT_NEAR(beatsAt(lock, 10.13 + 0.4 * 25), std::round(beatsAt(lock, 10.13 + 0.4 * 25)), 0.05);
}

// Each club pattern heard as a device delivers it, in chunks on the show's clock: from the bar after
// the kick comes in (four kicks in a row take the lead), every bar starts within a frame of the
// kick's downbeat, the first one counted from where the kick came in.
TEST(AudioBeatFollower, TheBarsOfEveryClubPatternLandOnItsKicksDownbeats) {
    constexpr double kFrame = 1.0 / 60.0;
    constexpr int kChunk = 1024;
    const auto at = [](double seconds) {
        return BeatClock::time_point{} +
               std::chrono::duration_cast<BeatClock::duration>(std::chrono::duration<double>(seconds));
    };
    for (const test::DrumPattern& pattern : test::clubPatterns()) {
        SCOPED_TRACE(pattern.name);
        const test::DrumTrack track = test::makeDrumTrack(pattern);
        BeatFollowing following;
        ASSERT_TRUE(following.ready());
        const double bar = 4 * 60.0 / pattern.bpm;
        const double settled = track.firstKick + bar - 0.001;
        double worst = 0.0;
        size_t next = 0;
        for (size_t from = 0; from + kChunk <= track.samples.size(); from += kChunk) {
            const double end = static_cast<double>(from + kChunk) / 44100.0;
            following.add(track.samples.data() + from, kChunk, at(end));
            // Read as the render thread would, at each downbeat once it has been heard.
            for (; next < track.downbeats.size() && track.downbeats[next] <= end; ++next) {
                const BeatLock& lock = following.lock();
                if (track.downbeats[next] < settled) {
                    continue;
                }
                ASSERT_TRUE(lock.locked);
                const double bars = lock.beatsAt(at(track.downbeats[next])) / 4.0;
                worst = std::max(worst, std::fabs(bars - std::round(bars)) * bar);
            }
        }
        std::printf("[figures] live %-48s worst bar %.0f ms\n", pattern.name, 1000 * worst);
        EXPECT_LE(worst, kFrame);
    }
}

// A WAV file of clicks at `bpm`, 16-bit mono at 44.1 kHz.
void writeClicks(const std::string& path, double bpm, double seconds) {
    const int rate = 44100;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double sinceBeat = std::fmod(t, 60.0 / bpm);
        if (sinceBeat < 0.012) {
            samples[i] =
                static_cast<int16_t>(20000 * std::sin(2 * M_PI * 1500 * t) * std::exp(-200 * sinceBeat));
        }
    }
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(rate)
        << u32(rate * 2) << u16(2) << u16(16) << "data" << u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

TEST(AudioBeatFollower, AFilePlayedAlongIsFollowedOnItsThreadAndStopsAtOnce) {
    const std::string path = (std::filesystem::temp_directory_path() / "qorfx-clicks.wav").string();
    writeClicks(path, 120.0, 3.0);
    qorfx::live::AudioBeatFollower follower;
    qorfx::hosttool::Failure failure;
    ASSERT_TRUE(follower.start(path, failure)) << failure.message;
    // Read as the render thread does, all along, until the beat is locked (the file loops).
    qorfx::live::AudioBeatFollower::Beat beat;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           !(beat.locked && std::abs(beat.bpm - 120.0) < 2.0)) {
        beat = follower.at(qorfx::live::AudioBeatFollower::Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(beat.locked);
    EXPECT_NEAR(beat.bpm, 120.0, 2.0);
    EXPECT_EQ(follower.takeEnding(), "") << "a file loops";
    const auto stopping = std::chrono::steady_clock::now();
    follower.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
    std::filesystem::remove(path);
}

} // namespace

} // namespace qorfx::live
