// Where the picture sits in the person detector's square input.
#include "fx/subject/PoseDetection.h"

#include <gtest/gtest.h>

namespace {

TEST(PoseDetection, LetterboxKeepsTheAspectInWholePixels) {
    struct Case {
        float aspect;
        int x, y, width, height;
    };
    const Case cases[] = {
        {16.0f / 9.0f, 0, 49, 224, 126}, {4.0f / 3.0f, 0, 28, 224, 168}, {1.0f, 0, 0, 224, 224},
        {9.0f / 16.0f, 49, 0, 126, 224}, {0.0f, 0, 0, 224, 224},
    };
    for (const Case& c : cases) {
        const fx::Letterbox box = fx::letterboxFor(c.aspect);
        EXPECT_EQ(box.x, c.x) << c.aspect;
        EXPECT_EQ(box.y, c.y) << c.aspect;
        EXPECT_EQ(box.width, c.width) << c.aspect;
        EXPECT_EQ(box.height, c.height) << c.aspect;
    }
}

} // namespace
