#include "tools/qorfx-live/AudioBeatFollower.h"

#include "tools/host-tool/media/AudioReader.h"

#include <cmath>
#include <utility>

namespace qorfx::live {

namespace {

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

void AudioBeatFollower::run() {
    Source& s = *source;
    const Clock::time_point started = Clock::now();
    double fed = 0.0; // seconds of audio given to the follower
    BeatFollowing following;
    const auto take = [&](const float* samples, int count) {
        fed += static_cast<double>(count) / hosttool::kAudioRate;
        if (s.device.empty()) {
            // A file plays in real time, as a device would deliver it.
            std::this_thread::sleep_until(started + duration(fed));
        }
        // The chunk's last sample is now (a device) or due now (a file).
        if (following.add(samples, count, Clock::now())) {
            std::lock_guard<std::mutex> guard(mutex);
            published = following.lock();
        }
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
    const double bars = seen.beatsAt(now) / 4.0;
    beat.barPhase = bars - std::floor(bars);
    return beat;
}

} // namespace qorfx::live
