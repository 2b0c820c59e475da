#pragma once

namespace fx {

// What the keyframe decision remembers between processed frames.
struct KeyframeClock {
    double lastKeyTime = -100.0; // far enough back that the timer is due on the first frame
    float lastBarPhase = 0.0f;   // bar phase of the previous processed frame, tracked in both modes
    bool prevKeyButton = false;  // "Keyframe Now" was on in the previous processed frame
};

// One processed frame as the keyframe decision sees it.
struct KeyframeInputs {
    bool historyInvalid = false; // the mosh picture is not valid: the frame must be a keyframe
    float keyframeEvery = 0.0f;  // "Keyframe Every" 0..1
    float beatKeyframe = 0.0f;   // "Beat Keyframe" 0..1
    float keyframeNow = 0.0f;    // "Keyframe Now" 0..1
    double time = 0.0;           // seconds; may run backwards when the host restarts the time base
    float barPhase = 0.0f;       // 0..1
};

struct KeyframeStep {
    bool key = false;
    KeyframeClock clock; // the state for the next frame
};

// Keyframes come from invalid history, a rising "Keyframe Now", and either the start of a bar
// (beat mode) or the timer; any keyframe restarts the timer.
KeyframeStep decideKeyframe(const KeyframeClock& clock, const KeyframeInputs& in);

} // namespace fx
