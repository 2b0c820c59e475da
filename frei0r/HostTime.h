// The clip's clock from the time a frei0r host passes with each frame. FFmpeg passes milliseconds,
// MLT and GStreamer seconds: the step between frames tells them apart (a frame lasts at most a
// second and a half; three steps in a row of the other kind change the reading). A time that is
// not a number, is huge (FFmpeg at some widths passes one huge negative constant) or stands still
// over the first frames is no clock: frames are then counted at a rate, for the rest of the
// instance's life.
#pragma once

#include <cstdint>

namespace frei0r {

class HostTime {
  public:
    enum class Unit { Seconds, Milliseconds };

    // Seconds in the clip for the frame the host passed `hostTime` with; `framesPerSecond` counts
    // frames once the host's time is found unusable.
    double secondsFor(double hostTime, double framesPerSecond);

    bool countsFrames() const { return counting; }
    Unit unit() const { return reading; }
    // The latest frame's time went back by less than a second (frames out of order, mostly).
    bool steppedBackALittle() const { return backALittle; }

  private:
    void learnUnit(double step);

    int64_t frames = 0; // seen so far
    bool counting = false;
    bool stillSinceFirst = true; // every time so far was the first frame's
    Unit reading = Unit::Seconds;
    bool unitKnown = false;
    int32_t contrary = 0; // steps in a row that fit the other unit
    // Seconds are counted from the host's time at the latest change of unit (the first frame's
    // at first), so that they stay exact rather than summed step by step.
    double originHostTime = 0.0;
    double originSeconds = 0.0;
    double last = 0.0;
    double lastSeconds = 0.0;
    bool backALittle = false;
};

} // namespace frei0r
