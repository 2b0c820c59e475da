// Soft takeover: a knob or fader whose position differs from its parameter's value (after a preset,
// a key, OSC or the control window moved the parameter) takes over only when it reaches the value or
// crosses it, so the parameter never jumps. Positions and values are 0..1 of the range.
#pragma once

namespace qorfx::live {

class SoftTakeover {
  public:
    // The knob is now at `position` and the parameter at `value`: true when the knob sets it.
    bool moves(double position, double value);

  private:
    double lastPosition = -1.0; // -1: not seen yet
    double lastSet = -1.0;      // what the knob last set the parameter to; -1: nothing yet
};

} // namespace qorfx::live
