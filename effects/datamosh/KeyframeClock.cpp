#include "effects/datamosh/KeyframeClock.h"

namespace fx {

KeyframeStep decideKeyframe(const KeyframeClock& clock, const KeyframeInputs& in) {
    KeyframeStep step;
    step.clock = clock;
    step.key = in.historyInvalid;

    // button: only the rising edge counts, holding it gives one keyframe
    const bool button = in.keyframeNow > 0.5f;
    if (button && !clock.prevKeyButton) {
        step.key = true;
    }
    step.clock.prevKeyButton = button;

    if (in.beatKeyframe > 0.5f) {
        // a fall of more than half a bar since the previous frame means a new bar began
        if (clock.lastBarPhase - 0.5f > in.barPhase) {
            step.key = true;
        }
    } else {
        const float interval = 0.5f + 9.5f * in.keyframeEvery;
        // time running backwards means the host restarted its time base
        if (in.time - clock.lastKeyTime >= interval || clock.lastKeyTime > in.time) {
            step.key = true;
        }
    }
    step.clock.lastBarPhase = in.barPhase;

    if (step.key) {
        step.clock.lastKeyTime = in.time;
    }
    return step;
}

} // namespace fx
