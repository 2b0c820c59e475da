// The beat of live audio, followed while the show plays: an audio device (FFmpeg's ALSA or
// PulseAudio input) or a file played in real time and looped, tracked by aubio on a thread of its
// own (BeatFollowing.h). The render thread reads the latest lock without waiting.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/BeatFollowing.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qorfx::live {

class AudioBeatFollower {
  public:
    using Clock = BeatClock;

    AudioBeatFollower();
    ~AudioBeatFollower();
    AudioBeatFollower(const AudioBeatFollower&) = delete;
    AudioBeatFollower& operator=(const AudioBeatFollower&) = delete;

    // "alsa:DEVICE", "pulse:DEVICE" or a file. Opened here, so that a source that cannot be read
    // fails before the show; then followed on the thread.
    bool start(const std::string& source, hosttool::Failure& failure);
    void stop();

    struct Beat {
        bool locked = false;
        double bpm = 0.0;
        double barPhase = 0.0; // 0..1
    };
    // At `now`, from the latest state the thread published; never waits for it.
    Beat at(Clock::time_point now);
    // Why the audio stopped coming (a device lost, a read error), once; never waits.
    std::string takeEnding();

  private:
    void run();

    struct Source;
    std::unique_ptr<Source> source;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::mutex mutex; // guards published and ended
    BeatLock published;
    std::string ended;
    BeatLock seen; // the render thread's copy
};

} // namespace qorfx::live
