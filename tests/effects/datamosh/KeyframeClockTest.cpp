// The keyframe decision over sequences of frames: timer, bar phase, button and invalid history.
#include "effects/datamosh/KeyframeClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One processed frame: its inputs and whether it must be a keyframe. Built by chaining, e.g.
// at(0.5).phase(0.9f).beat().key().
struct Step {
    fx::KeyframeInputs in;
    bool expectKey = false;

    Step& every(float v) {
        in.keyframeEvery = v;
        return *this;
    }
    Step& beat(float v = 1.0f) {
        in.beatKeyframe = v;
        return *this;
    }
    Step& button(float v = 1.0f) {
        in.keyframeNow = v;
        return *this;
    }
    Step& phase(float v) {
        in.barPhase = v;
        return *this;
    }
    Step& invalid() {
        in.historyInvalid = true;
        return *this;
    }
    Step& key() {
        expectKey = true;
        return *this;
    }
};

// The default interval: "Keyframe Every" 0.35, 3.825 s.
Step at(double t) {
    Step s;
    s.in.time = t;
    s.in.keyframeEvery = 0.35f;
    return s;
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "t " << s.in.time << " phase " << s.in.barPhase << " every " << s.in.keyframeEvery
              << " beat " << s.in.beatKeyframe << " button " << s.in.keyframeNow << " invalid "
              << s.in.historyInvalid << " expect key " << s.expectKey;
}

const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> list = {
        // timer
        {"the first frame is due even with valid history", {at(0.0).key(), at(0.1)}},
        {"default interval 3.825 s",
         {at(0.0).invalid().key(), at(3.8), at(3.83).key(), at(7.6), at(7.66).key()}},
        {"Keyframe Every 0 gives 0.5 s",
         {at(0.0).every(0).invalid().key(), at(0.25).every(0), at(0.49).every(0), at(0.5).every(0).key(),
          at(0.99).every(0), at(1.0).every(0).key()}},
        {"Keyframe Every 1 gives 10 s",
         {at(0.0).every(1).invalid().key(), at(9.99).every(1), at(10.0).every(1).key()}},
        {"time running backwards is a keyframe at once",
         {at(5.0).invalid().key(), at(5.5), at(0.1).key(), at(0.2), at(3.9), at(3.93).key()}},
        {"the same time twice is no keyframe", {at(1.0).invalid().key(), at(1.0), at(1.0)}},
        // button
        {"button held for many frames gives one keyframe",
         {at(0.0).invalid().key(), at(0.1).button().key(), at(0.2).button(), at(0.3).button(),
          at(0.4).button(), at(0.5).button()}},
        {"releasing and pressing again gives another",
         {at(0.0).invalid().key(), at(0.1).button().key(), at(0.2).button(), at(0.3), at(0.4).button().key(),
          at(0.5).button()}},
        {"the button counts only above 0.5",
         {at(0.0).invalid().key(), at(0.1).button(0.5f), at(0.2).button(0.51f).key()}},
        {"a button keyframe restarts the timer",
         {at(0.0).invalid().key(), at(1.0).button().key(), at(3.83).button(), at(4.8), at(4.83).key()}},
        {"invalid history restarts the timer",
         {at(0.0).invalid().key(), at(2.0).invalid().key(), at(5.8), at(5.83).key()}},
        // beat
        {"a new bar after 0.1 0.4 0.7 0.95",
         {at(0.0).beat().phase(0.1f).invalid().key(), at(0.1).beat().phase(0.4f), at(0.2).beat().phase(0.7f),
          at(0.3).beat().phase(0.95f), at(0.4).beat().phase(0.05f).key(), at(0.5).beat().phase(0.3f)}},
        {"0.9 to 0.45 is no new bar",
         {at(0.0).beat().phase(0.9f).invalid().key(), at(0.1).beat().phase(0.45f)}},
        {"0.9 to 0.3 is a new bar",
         {at(0.0).beat().phase(0.9f).invalid().key(), at(0.1).beat().phase(0.3f).key()}},
        {"beat mode ignores the timer",
         {at(0.0).beat().phase(0.5f).invalid().key(), at(100.0).beat().phase(0.5f),
          at(1000.0).beat().phase(0.5f), at(0.5).beat().phase(0.5f)}},
        {"switching beat on compares with the phase seen in timer mode",
         {at(0.0).phase(0.9f).invalid().key(), at(0.1).phase(0.95f), at(0.2).beat().phase(0.2f).key()}},
        {"Beat Keyframe counts only above 0.5",
         {at(0.0).beat(0.5f).phase(0.9f).invalid().key(), at(0.1).beat(0.5f).phase(0.1f),
          at(3.83).beat(0.5f).key()}},
        {"switching beat off returns to the timer",
         {at(0.0).beat().phase(0.1f).invalid().key(), at(5.0).beat().phase(0.2f), at(5.1).phase(0.3f).key()}},
        {"a button keyframe in beat mode",
         {at(0.0).beat().invalid().key(), at(0.1).beat().button().key(), at(0.2).beat()}},
    };
    return list;
}

TEST(KeyframeClock, DecidesOverFrameSequences) {
    for (const Sequence& seq : sequences()) {
        fx::KeyframeClock clock;
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            const Step& step = seq.steps[i];
            SCOPED_TRACE(::testing::Message() << seq.name << ", frame " << i << ": " << step);
            const fx::KeyframeStep next = fx::decideKeyframe(clock, step.in);
            EXPECT_EQ(next.key, step.expectKey);
            // every keyframe restarts the timer; nothing else moves it
            EXPECT_EQ(next.clock.lastKeyTime, step.expectKey ? step.in.time : clock.lastKeyTime);
            EXPECT_EQ(next.clock.lastBarPhase, step.in.barPhase);
            EXPECT_EQ(next.clock.prevKeyButton, step.in.keyframeNow > 0.5f);
            clock = next.clock;
        }
    }
}

} // namespace
