// The parts of qorfx-live that need no window: tap tempo, the OSC hand-over, the input feed and
// its threads, the recorder's thread.
#include "tools/host-tool/media/MediaFiles.h"
#include "tools/qorfx-live/AudioBeatFollower.h"
#include "tools/qorfx-live/CommandQueue.h"
#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/PresetShelf.h"
#include "tools/qorfx-live/Recorder.h"
#include "tools/qorfx-live/TapTempo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace qorfx::live {

namespace {

using namespace std::chrono_literals;

struct TempoCase {
    const char* name;
    std::vector<double> taps;
    double expectedBpm;
    double at;            // a time after the taps
    double expectedPhase; // bar phase there
};

TEST(TapTempo, TempoAndBarFollowTheTaps) {
    const std::vector<TempoCase> cases = {
        {"no taps: 120 BPM, bar from 0", {}, 120.0, 1.0, 0.5},
        {"one tap starts a bar", {10.3}, 120.0, 10.3 + 0.5, 0.25},
        {"four taps at 0.5 s: 120 BPM, fourth tap on beat 4", {1, 1.5, 2, 2.5}, 120.0, 2.5, 0.75},
        {"taps at 0.4 s: 150 BPM", {0, 0.4, 0.8}, 150.0, 0.8 + 0.4, 0.75},
        {"a pause of more than 2 s starts a new run", {0, 0.4, 0.8, 5.0}, 150.0, 5.0, 0.0},
        {"slow taps within a run: 31.6 BPM", {0, 1.9, 3.8}, 60.0 / 1.9, 3.8, 0.5},
        {"a tempo above 400 BPM is not taken", {0, 0.1}, 120.0, 0.1, 0.25},
    };
    for (const auto& c : cases) {
        TapTempo tempo;
        for (const double t : c.taps) {
            tempo.tap(t);
        }
        EXPECT_NEAR(tempo.bpm(), c.expectedBpm, 1e-9) << c.name;
        EXPECT_NEAR(tempo.barPhase(c.at), c.expectedPhase, 1e-9) << c.name;
    }
}

TEST(TapTempo, SetTempoKeepsThePhaseAndRefusesNonsense) {
    TapTempo tempo;
    tempo.tap(0.0);
    const double before = tempo.barPhase(1.0); // 2 beats of 4 at 120 BPM
    EXPECT_TRUE(tempo.setBpm(60.0, 1.0));
    EXPECT_NEAR(tempo.barPhase(1.0), before, 1e-12);
    EXPECT_NEAR(tempo.barPhase(2.0), before + 0.25, 1e-12); // one beat of 60 BPM later
    for (const double bad : {0.0, 19.9, 400.1, -120.0, std::nan("")}) {
        EXPECT_FALSE(tempo.setBpm(bad, 2.0)) << bad;
        EXPECT_EQ(tempo.bpm(), 60.0) << bad;
    }
}

// Names arrive from OSC peers and the control window's text field: each must stay a file in the
// presets folder.
// Beats at 120 BPM from t = 1 s, as a tracker reports them: `found` says which, `jitter` how far off.
TEST(AudioBeatFollower, TheLockSettlesOnTheBeatsAndFollowsThemThroughMissesAndChanges) {
    using Clock = qorfx::live::AudioBeatFollower::Clock;
    using Lock = qorfx::live::AudioBeatFollower::Lock;
    const auto at = [](double seconds) {
        return Clock::time_point{} +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const auto beatsAt = [&](const Lock& lock, double seconds) {
        return lock.beatsAtAnchor +
               std::chrono::duration<double>(at(seconds) - lock.anchor).count() / lock.period;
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
            qorfx::live::AudioBeatFollower::follow(lock, at(1.0 + 0.5 * i + jitter[i % 6]), c.trackerBpm);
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
        qorfx::live::AudioBeatFollower::follow(lock, at(0.5 * i), 120.0);
    }
    for (int i = 0; i < 20; ++i) {
        qorfx::live::AudioBeatFollower::follow(lock, at(10.13 + 0.4 * i), 150.0);
    }
    EXPECT_NEAR(60.0 / lock.period, 150.0, 0.5);
    EXPECT_NEAR(beatsAt(lock, 10.13 + 0.4 * 25), std::round(beatsAt(lock, 10.13 + 0.4 * 25)), 0.05);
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

TEST(PresetShelf, OnlyPlainFileNamesArePresetNames) {
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"smear", true},
        {"slow smear 2", true},
        {"wild.v2", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"../etc/passwd", false},
        {"looks/smear", false},
        {"..\\x", false},
        {"C:x", false},
        {std::string("a\nb"), false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(qorfx::live::isPresetName(row.name), row.plain) << row.name;
    }
}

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

struct GlyphCase {
    char c;
    char drawnAs;
};

hosttool::Picture filledPicture(int width, int height, uint8_t value) {
    hosttool::Picture picture;
    picture.resize(width, height);
    std::fill(picture.rgba.begin(), picture.rgba.end(), value);
    return picture;
}

TEST(Recorder, AFullQueueDropsFramesInsteadOfWaiting) {
    // Offered far faster than a lossless encoder takes big frames: if offering waited for the
    // encoder, nothing would be dropped.
    const std::string path = (std::filesystem::temp_directory_path() / "qorfx-recorder-flood.mkv").string();
    std::filesystem::remove(path);
    Recorder recorder;
    hosttool::Failure failure;
    ASSERT_TRUE(recorder.start(path, "ffv1", 1920, 1080, {60, 1}, true, failure)) << failure.message;
    constexpr int kOffered = 120;
    for (int i = 0; i < kOffered; ++i) {
        recorder.offer(filledPicture(1920, 1080, static_cast<uint8_t>(i)), i / 30.0);
    }
    ASSERT_TRUE(recorder.finish(failure)) << failure.message;
    EXPECT_GT(recorder.dropped(), 0);
    // Every frame is in the file, in order, or counted as dropped; the file ends on the last one
    // offered, which came while the queue was full.
    std::unique_ptr<hosttool::FrameSource> source;
    bool single = false;
    ASSERT_TRUE(hosttool::openMediaFile(path, hosttool::Rational{}, source, single, failure))
        << failure.message;
    std::vector<int> written;
    hosttool::Frame frame;
    while (source->next(frame, failure)) {
        const int value = frame.picture.rgba.empty() ? -1 : frame.picture.rgba[0];
        if (written.empty() || written.back() != value) {
            written.push_back(value);
        }
    }
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(written.back(), kOffered - 1);
    EXPECT_EQ(static_cast<int64_t>(written.size()) + recorder.dropped(), kOffered);
    source.reset();
    std::filesystem::remove(path);
}

TEST(Recorder, EachFrameLastsUntilTheNextWasShown) {
    struct Case {
        const char* name;
        std::vector<double> shownAt;
        int64_t fileFrames; // at 10 frames a second
    };
    const std::vector<Case> cases = {
        {"in step with the file", {0.0, 0.1, 0.2}, 3},
        {"a slow show: frames last longer", {1.0, 1.3}, 4},
        {"a fast show: frames within one file frame are left out", {0.0, 0.01, 0.02, 0.1}, 2},
        {"the last frame ends the file however soon it came", {1.0, 1.3, 1.35}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            (std::filesystem::temp_directory_path() / "qorfx-recorder-%03d.png").string();
        Recorder recorder;
        hosttool::Failure failure;
        ASSERT_TRUE(recorder.start(path, "", 8, 8, {10, 1}, true, failure)) << failure.message;
        for (double t : c.shownAt) {
            ASSERT_TRUE(recorder.offer(filledPicture(8, 8, 200), t, true));
        }
        ASSERT_TRUE(recorder.finish(failure)) << failure.message;
        EXPECT_EQ(recorder.written(), c.fileFrames);
        EXPECT_EQ(recorder.dropped(), 0);
        for (int64_t i = 1; i <= c.fileFrames; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "qorfx-recorder-%03lld.png", static_cast<long long>(i));
            std::filesystem::remove(std::filesystem::temp_directory_path() / name);
        }
    }
}

TEST(Recorder, AnEncoderThatCannotStartDropsEverythingAndSaysWhy) {
    Recorder recorder;
    hosttool::Failure failure;
    ASSERT_TRUE(recorder.start("/nonexistent-folder/show.mkv", "ffv1", 8, 8, {10, 1}, true, failure));
    recorder.offer(filledPicture(8, 8, 1), 0.0, true);
    EXPECT_FALSE(recorder.finish(failure));
    EXPECT_NE(failure.message.find("show.mkv"), std::string::npos) << failure.message;
    EXPECT_EQ(recorder.written(), 0);
}

} // namespace

} // namespace qorfx::live
