// Keyframes over sequences of processed frames, through the whole effect: every frame shows its
// own flat colour, "Mosh" is at 100% (no bleed), so the mosh picture takes a frame's colour on a
// keyframe and keeps the previous one otherwise.
#include "tests/effects/datamosh/MoshRig.h"

#include <ostream>
#include <vector>

namespace {

using qorfx::test::flatPicture;
using qorfx::test::MoshTest;
using qorfx::test::Rgba8;

enum class Event { None, Reset, ReleaseAndInit };

// One processed frame, built by chaining, e.g. at(0.5).phase(0.9f).beat().key().
struct Step {
    double time = 0.0;
    float barPhase = 0.0f;
    float every = 0.35f;
    float beatOn = 0.0f;
    float buttonOn = 0.0f;
    float blockSize = 0.35f;
    int width = 64;
    int height = 36;
    Event event = Event::None; // before the frame
    bool expectKey = false;

    Step& phase(float v) {
        barPhase = v;
        return *this;
    }
    Step& everyValue(float v) {
        every = v;
        return *this;
    }
    Step& beat() {
        beatOn = 1.0f;
        return *this;
    }
    Step& button() {
        buttonOn = 1.0f;
        return *this;
    }
    Step& block(float v) {
        blockSize = v;
        return *this;
    }
    Step& size(int w, int h) {
        width = w;
        height = h;
        return *this;
    }
    Step& after(Event e) {
        event = e;
        return *this;
    }
    Step& key() {
        expectKey = true;
        return *this;
    }
};

Step at(double t) {
    Step s;
    s.time = t;
    return s;
}

const char* eventName(Event e) {
    switch (e) {
    case Event::None:
        return "-";
    case Event::Reset:
        return "reset";
    case Event::ReleaseAndInit:
        return "releaseGL+initGL";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "t " << s.time << " phase " << s.barPhase << " every " << s.every << " beat " << s.beatOn
              << " button " << s.buttonOn << " block " << s.blockSize << " output " << s.width << "x"
              << s.height << " event " << eventName(s.event) << " expect key " << s.expectKey;
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> list = {
        {"first frame, then the default timer", {at(0.0).key(), at(1.0), at(3.8), at(3.83).key(), at(4.0)}},
        {"Keyframe Every 0",
         {at(0.0).everyValue(0).key(), at(0.25).everyValue(0), at(0.49).everyValue(0),
          at(0.5).everyValue(0).key(), at(0.75).everyValue(0), at(1.0).everyValue(0).key()}},
        {"time running backwards", {at(5.0).key(), at(5.5), at(0.1).key(), at(0.2)}},
        {"button held, released, pressed again",
         {at(0.0).key(), at(0.1).button().key(), at(0.2).button(), at(0.3).button(), at(0.4).button(),
          at(0.5), at(0.6).button().key(), at(0.7).button()}},
        {"beat: a new bar after 0.1 0.4 0.7 0.95",
         {at(0.0).beat().phase(0.1f).key(), at(0.1).beat().phase(0.4f), at(0.2).beat().phase(0.7f),
          at(0.3).beat().phase(0.95f), at(0.4).beat().phase(0.05f).key()}},
        {"beat: 0.9 to 0.45 is no new bar", {at(0.0).beat().phase(0.9f).key(), at(0.1).beat().phase(0.45f)}},
        {"beat: 0.9 to 0.3 is a new bar",
         {at(0.0).beat().phase(0.9f).key(), at(0.1).beat().phase(0.3f).key()}},
        {"beat: the timer is not consulted",
         {at(0.0).beat().phase(0.5f).key(), at(50.0).beat().phase(0.5f), at(100.0).beat().phase(0.5f)}},
        {"reset: a keyframe that restarts the timer",
         {at(0.0).key(), at(1.0), at(2.0).after(Event::Reset).key(), at(5.8), at(5.83).key()}},
        {"reset while the button is held: no second button keyframe",
         {at(0.0).button().key(), at(0.1).button(), at(0.2).button().after(Event::Reset).key(),
          at(0.3).button()}},
        {"output size: a keyframe only when the mosh size changes",
         {at(0.0).size(1920, 1080).key(), at(0.1).size(2560, 1440), at(0.2).size(1280, 720),
          at(0.3).size(1920, 1080), at(0.4).size(960, 540).key(), at(0.5).size(960, 540)}},
        {"Block Size: no keyframe", {at(0.0).key(), at(0.1).block(0.9f), at(0.2).block(0.0f), at(0.3)}},
        {"releaseGL and initGL: a keyframe that restarts the timer",
         {at(0.0).key(), at(1.0), at(2.0).after(Event::ReleaseAndInit).key(), at(5.8), at(5.83).key()}},
    };
    return list;
}

Rgba8 colourOf(size_t step) {
    const auto level = static_cast<uint8_t>(20 + 13 * step);
    return Rgba8{level, static_cast<uint8_t>(255 - level), 128, 255};
}

void PrintTo(const Sequence& seq, std::ostream* os) {
    *os << seq.name;
}

class KeyframeSequence : public MoshTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(KeyframeSequence, KeyframesComeWhenDue) {
    const Sequence& seq = GetParam();
    ASSERT_TRUE(rig.init());
    rig.params[fx::kMoshParam] = 1.0f;
    Rgba8 shown{0, 0, 0, 0};
    for (size_t i = 0; i < seq.steps.size(); ++i) {
        const Step& s = seq.steps[i];
        SCOPED_TRACE(::testing::Message() << seq.name << ", frame " << i << ": " << s);
        ASSERT_LT(i, 17u) << "colours must stay distinct";
        if (s.event == Event::Reset) {
            rig.effect.reset();
        } else if (s.event == Event::ReleaseAndInit) {
            rig.effect.releaseGL();
            ASSERT_TRUE(rig.init());
        }
        rig.params[fx::kKeyframeEveryParam] = s.every;
        rig.params[fx::kBeatKeyframeParam] = s.beatOn;
        rig.params[fx::kKeyframeNowParam] = s.buttonOn;
        rig.params[fx::kBlockSizeParam] = s.blockSize;
        const double keyTimeBefore = rig.effect.lastKeyTime;
        const int lumaIndexBefore = rig.effect.lumaIndex;
        const int moshIndexBefore = rig.effect.moshIndex;

        rig.render(flatPicture(s.width, s.height, colourOf(i)), s.time, s.barPhase);

        const qorfx::test::Picture mosh = rig.moshPicture();
        const Rgba8 now = mosh.at(mosh.width / 2, mosh.height / 2);
        const bool key = now == colourOf(i);
        SCOPED_TRACE(::testing::Message() << "mosh " << now);
        EXPECT_TRUE(key || now == shown) << "the mosh picture is neither the live nor the previous one";
        EXPECT_EQ(key, s.expectKey);
        EXPECT_EQ(rig.effect.lastKeyTime, key ? s.time : keyTimeBefore);
        // each processed frame flips both pairs once and leaves valid history
        EXPECT_EQ(rig.effect.lumaIndex, 1 - lumaIndexBefore);
        EXPECT_EQ(rig.effect.moshIndex, 1 - moshIndexBefore);
        EXPECT_FALSE(rig.effect.lumaReset);
        EXPECT_FALSE(rig.effect.moshReset);
        shown = now;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyframeSequence, ::testing::ValuesIn(sequences()),
                         [](const auto& info) { return qorfx::test::caseName(info.param.name); });

} // namespace
