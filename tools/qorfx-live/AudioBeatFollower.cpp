#include "tools/qorfx-live/AudioBeatFollower.h"

#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/beat/BeatTracker.h"
#include "tools/host-tool/media/AudioReader.h"

#include <cmath>
#include <utility>

namespace qorfx::live {

namespace {

// How far one beat pulls the beat's place and the tempo towards what it shows.
constexpr double kPhasePull = 0.3;
constexpr double kTempoPull = 0.2;
// This many beats in a row off the locked beat, and the lock starts again from the next.
constexpr int kMissesToRelock = 4;

double seconds(AudioBeatFollower::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

AudioBeatFollower::Clock::duration duration(double s) {
    return std::chrono::duration_cast<AudioBeatFollower::Clock::duration>(std::chrono::duration<double>(s));
}

} // namespace

struct AudioBeatFollower::Source {
    std::string path;
    std::string device; // empty: a file, played in real time
    hosttool::AudioReader reader;
};

AudioBeatFollower::AudioBeatFollower() = default;

AudioBeatFollower::~AudioBeatFollower() {
    stop();
}

bool AudioBeatFollower::start(const std::string& name, hosttool::Failure& failure) {
    auto made = std::make_unique<Source>();
    for (const char* device : {"alsa", "pulse"}) {
        const std::string prefix = std::string(device) + ":";
        if (name.compare(0, prefix.size(), prefix) == 0) {
            made->device = device;
            made->path = name.substr(prefix.size());
        }
    }
    if (made->device.empty()) {
        made->path = name;
    }
    if (!made->reader.open(made->path, made->device, &stopping, failure)) {
        return false;
    }
    source = std::move(made);
    thread = std::thread(&AudioBeatFollower::run, this);
    return true;
}

void AudioBeatFollower::stop() {
    stopping = true;
    if (thread.joinable()) {
        thread.join();
    }
}

void AudioBeatFollower::follow(Lock& lock, Clock::time_point time, double trackerBpm) {
    if (!(trackerBpm > 0.0)) {
        return;
    }
    const double target = hosttool::withoutDoubleTime(60.0 / trackerBpm);
    if (!lock.locked || lock.misses >= kMissesToRelock) {
        lock = Lock{true, target, time, 0.0, 0};
        return;
    }
    const double sinceAnchor = seconds(time - lock.anchor);
    const double beats = std::round(sinceAnchor / lock.period);
    const double off = sinceAnchor - beats * lock.period;
    if (beats < 1.0 || std::fabs(off) > lock.period / 4) {
        ++lock.misses;
        return;
    }
    lock.anchor += duration(beats * lock.period + kPhasePull * off);
    lock.beatsAtAnchor += beats;
    // The tracker's own tempo is only a few steps fine: the beats' drift sets the tempo.
    lock.period += kTempoPull * off / beats;
    lock.misses = 0;
}

void AudioBeatFollower::run() {
    Source& s = *source;
    const Clock::time_point started = Clock::now();
    double fed = 0.0;             // seconds of audio given to the tracker
    Clock::time_point chunkEnd{}; // when the chunk being tracked ends
    Lock lock;
    hosttool::BeatTracker tracker([&](double beatSeconds) {
        // The chunk's last sample is now (a device) or due now (a file): the beat is that much earlier.
        follow(lock, chunkEnd - duration(fed - beatSeconds), tracker.bpm());
        std::lock_guard<std::mutex> guard(mutex);
        published = lock;
    });
    const auto take = [&](const float* samples, int count) {
        fed += static_cast<double>(count) / hosttool::kAudioRate;
        if (s.device.empty()) {
            // A file plays in real time, as a device would deliver it.
            std::this_thread::sleep_until(started + duration(fed));
        }
        chunkEnd = Clock::now();
        tracker.add(samples, count);
    };
    hosttool::Failure failure;
    while (!stopping && s.reader.read(take, failure) && s.device.empty() && !stopping) {
        // A file loops, as the show's input does.
        if (!s.reader.open(s.path, {}, &stopping, failure)) {
            break;
        }
    }
    if (!stopping) {
        std::lock_guard<std::mutex> guard(mutex);
        ended = failure.message.empty() ? "the audio ended" : failure.message;
    }
}

std::string AudioBeatFollower::takeEnding() {
    std::unique_lock<std::mutex> guard(mutex, std::try_to_lock);
    return guard.owns_lock() ? std::exchange(ended, {}) : std::string();
}

AudioBeatFollower::Beat AudioBeatFollower::at(Clock::time_point now) {
    {
        std::unique_lock<std::mutex> guard(mutex, std::try_to_lock);
        if (guard.owns_lock()) {
            seen = published;
        }
    }
    Beat beat;
    if (!seen.locked) {
        return beat;
    }
    beat.locked = true;
    beat.bpm = 60.0 / seen.period;
    const double bars = (seen.beatsAtAnchor + seconds(now - seen.anchor) / seen.period) / 4.0;
    beat.barPhase = bars - std::floor(bars);
    return beat;
}

} // namespace qorfx::live
