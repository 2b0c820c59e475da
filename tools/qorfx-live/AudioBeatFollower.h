// The beat of live audio, followed while the show plays: an audio device (FFmpeg's ALSA or
// PulseAudio input) or a file played in real time and looped, tracked by aubio on a thread of its
// own. A steady beat is locked onto the beats found (from the tracker's tempo) and follows them
// smoothly: each beat pulls the beat's place and the tempo a little towards where it fell; bars of 4
// beats count from the first beat locked. The render thread reads the latest state without waiting.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qorfx::live {

class AudioBeatFollower {
  public:
    using Clock = std::chrono::steady_clock;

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

    // The locked beat's state, for the thread and the render thread to share.
    struct Lock {
        bool locked = false;
        double period = 0.0;        // seconds a beat
        Clock::time_point anchor{}; // a beat's time
        double beatsAtAnchor = 0.0; // beats from the first locked one to `anchor`
        int misses = 0;             // beats in a row off the locked beat
    };
    // One beat the tracker found at `time`, with its tempo estimate: the lock moved towards it.
    static void follow(Lock& lock, Clock::time_point time, double trackerBpm);

  private:
    void run();

    struct Source;
    std::unique_ptr<Source> source;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::mutex mutex; // guards published and ended
    Lock published;
    std::string ended;
    Lock seen; // the render thread's copy
};

} // namespace qorfx::live
