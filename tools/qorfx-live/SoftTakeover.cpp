#include "tools/qorfx-live/SoftTakeover.h"

#include <cmath>

namespace qorfx::live {

namespace {

// Within one of the controller's 128 steps: the knob is at the value.
constexpr double kStep = 1.0 / 127.0;
// A parameter the knob set keeps its value to float precision.
constexpr double kSame = 1e-4;

} // namespace

bool SoftTakeover::moves(double position, double value) {
    const bool held = lastSet >= 0.0 && std::fabs(lastSet - value) <= kSame;
    const bool crossed = lastPosition >= 0.0 && (lastPosition - value) * (position - value) <= 0.0;
    const bool meets = std::fabs(position - value) <= kStep;
    lastPosition = position;
    if (held || crossed || meets) {
        lastSet = position;
        return true;
    }
    return false;
}

} // namespace qorfx::live
