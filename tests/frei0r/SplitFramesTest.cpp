// Frames of one clip split among instances (MLT rendering in parallel) told from instances that
// each see every frame (filters in a row) and from instances of other sizes.
#include "frei0r/SplitFrames.h"

#include <gtest/gtest.h>

namespace qorfx::test {

namespace {

struct Frame {
    int instance;
    int32_t width;
    double time;
    bool split; // when this frame arrives
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

const Case kCases[] = {
    {"every other frame each", {{0, 64, 0.0, false}, {1, 64, 0.04, false}, {0, 64, 0.08, true}, {1, 64, 0.12, true}}},
    {"filters in a row", {{0, 64, 0.0, false}, {1, 64, 0.0, false}, {0, 64, 0.04, false}, {1, 64, 0.04, false}}},
    {"other sizes", {{0, 64, 0.0, false}, {1, 32, 0.04, false}, {0, 64, 0.08, false}}},
    {"one instance", {{0, 64, 0.0, false}, {0, 64, 0.04, false}, {0, 64, 0.08, false}}},
};

TEST(SplitFrames, ToldByAnotherInstancesFrameBetweenTwoOfOnes) {
    for (const Case& c : kCases) {
        int instances[2];
        double previous[2] = {0.0, 0.0};
        for (const Frame& f : c.frames) {
            EXPECT_EQ(frei0r::framesSplit(&instances[f.instance], f.width, 36, previous[f.instance], f.time), f.split)
                << c.name << ", instance " << f.instance << " at " << f.time;
            previous[f.instance] = f.time;
        }
        frei0r::forgetFrames(&instances[0]);
        frei0r::forgetFrames(&instances[1]);
    }
}

} // namespace

} // namespace qorfx::test
