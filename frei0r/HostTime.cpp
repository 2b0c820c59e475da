#include "frei0r/HostTime.h"

#include <cmath>

namespace frei0r {

namespace {

// A step this long or longer is milliseconds (a frame of more than 1.5 s is not a video's).
constexpr double kLongestFrameSeconds = 1.5;
// Longer than any frame in milliseconds: a seek, which says nothing of the unit.
constexpr double kLongestFrameMilliseconds = 1000.0;
// Beyond this the number is not a time of a clip (FFmpeg's missing timestamp is about -9.2e15).
constexpr double kLargestTime = 1e10;
// The time standing still over this many first frames is no clock.
constexpr int32_t kStillFrames = 3;
// Steps in a row that fit the other unit before the reading changes.
constexpr int32_t kContraryToChange = 3;

} // namespace

void HostTime::learnUnit(double step) {
    if (step <= 0.0 || step > kLongestFrameMilliseconds) {
        return;
    }
    const Unit fits = step >= kLongestFrameSeconds ? Unit::Milliseconds : Unit::Seconds;
    contrary = !unitKnown || fits == reading ? 0 : contrary + 1;
    if (!unitKnown || contrary >= kContraryToChange) {
        // The steps before this one were read in the old unit.
        originHostTime = last;
        originSeconds = lastSeconds;
        reading = fits;
        unitKnown = true;
        contrary = 0;
    }
}

double HostTime::secondsFor(double hostTime, double framesPerSecond) {
    const int64_t index = frames++;
    backALittle = false;
    if (!std::isfinite(hostTime) || std::fabs(hostTime) > kLargestTime) {
        counting = true;
    }
    stillSinceFirst = stillSinceFirst && (index == 0 || hostTime == originHostTime);
    if (index == kStillFrames - 1 && stillSinceFirst) {
        counting = true;
    }
    if (counting) {
        lastSeconds = static_cast<double>(index) / framesPerSecond;
        return lastSeconds;
    }
    if (index == 0) {
        originHostTime = last = hostTime;
        return lastSeconds;
    }
    learnUnit(hostTime - last);
    const double scale = reading == Unit::Milliseconds ? 0.001 : 1.0;
    const double seconds = originSeconds + (hostTime - originHostTime) * scale;
    backALittle = seconds < lastSeconds && seconds > lastSeconds - 1.0;
    last = hostTime;
    lastSeconds = seconds;
    return lastSeconds;
}

} // namespace frei0r
