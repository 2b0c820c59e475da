// "mosh-motion" on synthetic pictures moved by known amounts between two frames. At an output of
// 256x128 the analysis picture is 128x64 and blocks are exactly 4 analysis pixels, so every
// candidate displacement is a whole number of pixels (2 per step) and true matches cost 0.
#include "tests/effects/datamosh/MoshRig.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using qorfx::test::analysisPicture;
using qorfx::test::MoshTest;
using qorfx::test::noiseLevel;

constexpr int kAnaW = 128;
constexpr int kAnaH = 64;
constexpr int kBlock = 4;
constexpr int kFieldW = kAnaW / kBlock;
constexpr int kFieldH = kAnaH / kBlock;
constexpr int kSplitX = 64; // where the two motion regions of a picture meet

struct Shift {
    int x, y; // analysis pixels the content moved between the frames, y up
};

struct BlockResult {
    float x, y, best, sad0;
    // the vector in search steps (half blocks)
    float stepX() const { return x * kAnaW / (kBlock * 0.5f); }
    float stepY() const { return y * kAnaH / (kBlock * 0.5f); }
};

BlockResult blockAt(const std::vector<float>& field, int bx, int by) {
    const size_t i = (static_cast<size_t>(by) * kFieldW + bx) * 4;
    return {field[i], field[i + 1], field[i + 2], field[i + 3]};
}

std::ostream& operator<<(std::ostream& os, const BlockResult& b) {
    return os << "vector (" << b.x << ", " << b.y << ") = steps (" << b.stepX() << ", " << b.stepY()
              << "), best " << b.best << ", zero-motion cost " << b.sad0;
}

class MotionPass : public MoshTest {
  protected:
    void SetUp() override {
        MoshTest::SetUp();
        ASSERT_TRUE(rig.init());
        const fx::DatamoshSizes sizes =
            fx::computeDatamoshSizes(kAnaW * 2, kAnaH * 2, rig.params[fx::kBlockSizeParam]);
        ASSERT_EQ(sizes.analysisWidth, kAnaW);
        ASSERT_EQ(sizes.fieldWidth, kFieldW);
        ASSERT_EQ(sizes.fieldHeight, kFieldH);
        ASSERT_FLOAT_EQ(sizes.blockPitch, static_cast<float>(kBlock));
    }

    // Two frames, previous then current, given as analysis levels; returns the motion field.
    std::vector<float> motionBetween(const std::function<uint8_t(int, int)>& previous,
                                     const std::function<uint8_t(int, int)>& current) {
        rig.render(analysisPicture(kAnaW, kAnaH, previous), 0.0);
        rig.render(analysisPicture(kAnaW, kAnaH, current), 1.0 / 60.0);
        std::vector<float> field = rig.motionField();
        EXPECT_EQ(field.size(), static_cast<size_t>(kFieldW * kFieldH * 4));
        field.resize(static_cast<size_t>(kFieldW * kFieldH * 4));
        return field;
    }
};

struct MotionCase {
    const char* name;
    Shift left;  // motion of the picture left of kSplitX
    Shift right; // and right of it
};

std::ostream& operator<<(std::ostream& os, const MotionCase& c) {
    return os << c.name << ": left (" << c.left.x << ", " << c.left.y << "), right (" << c.right.x << ", "
              << c.right.y << ")";
}

const MotionCase kMotionCases[] = {
    {"right by 4", {4, 0}, {4, 0}},
    {"left by 4", {-4, 0}, {-4, 0}},
    {"up by 4", {0, 4}, {0, 4}},
    {"down by 4", {0, -4}, {0, -4}},
    {"right 2, down 6", {2, -6}, {2, -6}},
    {"left 6, up 2", {-6, 2}, {-6, 2}},
    {"up and right by 6", {6, 6}, {6, 6}},
    {"left half right by 4, right half still", {4, 0}, {0, 0}},
    {"left half up by 2, right half left by 4", {0, 2}, {-4, 0}},
    {"still", {0, 0}, {0, 0}},
};

// Each region is its own noise; the current picture shows it moved by the region's shift.
uint8_t regionLevel(const MotionCase& c, int x, int y, bool current) {
    const bool left = x < kSplitX;
    const Shift m = left ? c.left : c.right;
    const uint32_t seed = left ? 11u : 23u;
    return current ? noiseLevel(seed, x - m.x, y - m.y) : noiseLevel(seed, x, y);
}

// The vector of each moving block points from the block in the current picture to its match in
// the previous one: content that moved by +m is found at -m.
TEST_F(MotionPass, VectorsPointToTheMatchInThePreviousPicture) {
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        const std::vector<float> field =
            motionBetween([&](int x, int y) { return regionLevel(c, x, y, false); },
                          [&](int x, int y) { return regionLevel(c, x, y, true); });
        int checked = 0;
        for (int by = 0; by < kFieldH; ++by) {
            for (int bx = 0; bx < kFieldW; ++bx) {
                const int x0 = bx * kBlock;
                const int y0 = by * kBlock;
                const bool left = x0 < kSplitX;
                const Shift m = left ? c.left : c.right;
                // only blocks whose match lies inside the picture and inside the same region
                const int mx0 = x0 - m.x;
                const int my0 = y0 - m.y;
                const int lo = left ? 0 : kSplitX;
                const int hi = left ? kSplitX : kAnaW;
                if (mx0 < lo || mx0 + kBlock > hi || my0 < 0 || my0 + kBlock > kAnaH) {
                    continue;
                }
                ++checked;
                const BlockResult b = blockAt(field, bx, by);
                SCOPED_TRACE(::testing::Message() << "block (" << bx << ", " << by << "): " << b);
                EXPECT_NEAR(b.stepX(), -m.x / 2.0f, 0.01f);
                EXPECT_NEAR(b.stepY(), -m.y / 2.0f, 0.01f);
                // an exact match costs only its distance
                EXPECT_NEAR(b.best, 0.01f * std::hypot(m.x / 2.0f, m.y / 2.0f), 1e-3f);
                if (m.x == 0 && m.y == 0) {
                    EXPECT_EQ(b.sad0, 0.0f);
                } else {
                    EXPECT_GE(b.sad0, 0.12f);
                }
            }
        }
        EXPECT_GE(checked, kFieldW * kFieldH / 2);
    }
}

struct ThresholdCase {
    const char* name;
    int contrast;      // levels between the two values of the noise
    bool expectStatic; // zero-motion cost below 0.12: the found vector is dropped
};

std::ostream& operator<<(std::ostream& os, const ThresholdCase& c) {
    return os << c.name << ": contrast " << c.contrast << " levels, expect static " << c.expectStatic;
}

const ThresholdCase kThresholdCases[] = {
    {"one level: at most 16/255 of change per block", 1, true},
    {"forty levels", 40, false},
};

// Binary noise moved right by 2 analysis pixels. At low contrast the search still finds the
// shifted match cheaper than standing still, but the block counts as unchanged.
TEST_F(MotionPass, UnchangedBlocksAreStaticWhateverTheSearchFound) {
    for (const ThresholdCase& c : kThresholdCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        auto level = [&](int x, int y) {
            return static_cast<uint8_t>(120 + (noiseLevel(5u, x, y) & 1) * c.contrast);
        };
        const std::vector<float> field = motionBetween(level, [&](int x, int y) { return level(x - 2, y); });
        int betterElsewhere = 0;
        for (int by = 1; by < kFieldH - 1; ++by) {
            for (int bx = 1; bx < kFieldW - 1; ++bx) {
                const BlockResult b = blockAt(field, bx, by);
                SCOPED_TRACE(::testing::Message() << "block (" << bx << ", " << by << "): " << b);
                if (b.best < b.sad0) {
                    ++betterElsewhere;
                }
                if (c.expectStatic) {
                    EXPECT_LT(b.sad0, 0.12f);
                    EXPECT_EQ(b.x, 0.0f);
                    EXPECT_EQ(b.y, 0.0f);
                } else {
                    EXPECT_GE(b.sad0, 0.12f);
                    EXPECT_NEAR(b.stepX(), -1.0f, 0.01f);
                    EXPECT_NEAR(b.stepY(), 0.0f, 0.01f);
                }
            }
        }
        // the override is exercised: most blocks had a cheaper candidate than zero motion
        EXPECT_GE(betterElsewhere, (kFieldW - 2) * (kFieldH - 2) * 9 / 10);
    }
}

struct TieCase {
    const char* name;
    std::function<uint8_t(int, int)> pattern; // the previous picture
    Shift move;                               // the current picture is the pattern moved by this
    int expectStepX, expectStepY;             // the first of the cheapest candidates in scan order
    int otherStepX, otherStepY;               // a candidate of exactly the same cost found later
};

std::ostream& operator<<(std::ostream& os, const TieCase& c) {
    return os << c.name << ": move (" << c.move.x << ", " << c.move.y << "), expect steps (" << c.expectStepX
              << ", " << c.expectStepY << ") before (" << c.otherStepX << ", " << c.otherStepY << ")";
}

int wrap(int v, int period) {
    return ((v % period) + period) % period;
}

// Periodic patterns moved by half their period: several candidates match exactly at the same
// distance, so their costs are equal to the last bit. Rows run dy from -3 up, and within a row dx
// from -3 up; the first of the tied candidates must stay.
const TieCase kTieCases[] = {
    {"columns of period 4 moved by 2 along x: (-1, 0) and (1, 0) tie",
     [](int x, int) {
         const uint8_t levels[4] = {40, 120, 200, 80};
         return levels[wrap(x, 4)];
     },
     {2, 0},
     -1,
     0,
     1,
     0},
    {"rows of period 4 moved by 2 along y: (0, -1) and (0, 1) tie",
     [](int, int y) {
         const uint8_t levels[4] = {40, 120, 200, 80};
         return levels[wrap(y, 4)];
     },
     {0, 2},
     0,
     -1,
     0,
     1},
    {"diagonals of period 8 moved by (2, -2): (1, -1) and (-1, 1) tie; rows are the outer loop",
     [](int x, int y) {
         const uint8_t levels[8] = {30, 200, 90, 150, 230, 60, 120, 180};
         return levels[wrap(x - y, 8)];
     },
     {2, -2},
     1,
     -1,
     -1,
     1},
};

TEST_F(MotionPass, EqualCostsKeepTheFirstCandidateInScanOrder) {
    for (const TieCase& c : kTieCases) {
        SCOPED_TRACE(::testing::Message() << c);
        rig.effect.reset();
        const std::vector<float> field =
            motionBetween(c.pattern, [&](int x, int y) { return c.pattern(x - c.move.x, y - c.move.y); });
        const float tiedCost =
            0.01f * std::hypot(static_cast<float>(c.expectStepX), static_cast<float>(c.expectStepY));
        ASSERT_EQ(std::hypot(c.expectStepX, c.expectStepY), std::hypot(c.otherStepX, c.otherStepY));
        for (int by = 1; by < kFieldH - 1; ++by) {
            for (int bx = 1; bx < kFieldW - 1; ++bx) {
                const BlockResult b = blockAt(field, bx, by);
                SCOPED_TRACE(::testing::Message() << "block (" << bx << ", " << by << "): " << b);
                // moved, so the zero-motion override stays out of the way
                ASSERT_GE(b.sad0, 0.12f);
                EXPECT_NEAR(b.best, tiedCost, 1e-4f);
                EXPECT_NEAR(b.stepX(), static_cast<float>(c.expectStepX), 0.01f);
                EXPECT_NEAR(b.stepY(), static_cast<float>(c.expectStepY), 0.01f);
            }
        }
    }
}

} // namespace
