// aubio's tempo tracker, fed with mono samples at kAudioRate in chunks of any size: the beats it
// finds and its running tempo estimate.
#pragma once

#include <functional>
#include <memory>

namespace qorfx::hosttool {

class BeatTracker {
  public:
    // `beat` is called for each beat found, with its time in seconds from the first sample.
    explicit BeatTracker(std::function<void(double seconds)> beat);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    bool ready() const;
    // `hopLoudness` (optional) gets each hop's root mean square.
    void add(const float* samples, int count, const std::function<void(double)>& hopLoudness = {});
    // The tracker's own tempo estimate, 0 before it has one.
    double bpm() const;
    static constexpr int kHop = 512;

  private:
    struct Aubio;
    std::function<void(double)> onBeat;
    std::unique_ptr<Aubio> aubio;
    int filled = 0;
};

} // namespace qorfx::hosttool
