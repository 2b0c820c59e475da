// The clip's clock read from the times frei0r hosts pass: seconds (MLT, GStreamer), milliseconds
// (FFmpeg), a unit first misread, and times that are no clock (FFmpeg's missing timestamp).
#include "frei0r/HostTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qorfx::test {

namespace {

using Unit = frei0r::HostTime::Unit;

struct Case {
    const char* name;
    std::vector<double> times;
    std::vector<double> seconds;
    Unit unit;
    bool counting;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMissingTimestamp = -9.223372036854776e15; // FFmpeg's, in milliseconds
constexpr double kRate = 25.0;

const Case kCases[] = {
    {"seconds", {0.0, 0.04, 0.08, 0.12}, {0.0, 0.04, 0.08, 0.12}, Unit::Seconds, false},
    {"milliseconds", {0.0, 40.0, 80.0, 120.0}, {0.0, 0.04, 0.08, 0.12}, Unit::Milliseconds, false},
    {"milliseconds mid-clip", {5000.0, 5040.0, 5080.0}, {0.0, 0.04, 0.08}, Unit::Milliseconds, false},
    {"milliseconds then a seek forward", {0.0, 40.0, 80.0, 5080.0}, {0.0, 0.04, 0.08, 5.08}, Unit::Milliseconds,
     false},
    // A seek of 10 s straight after the first frame reads as milliseconds, until the frames say
    // otherwise; from then on seconds again.
    {"seconds first misread",
     {0.0, 10.0, 10.04, 10.08, 10.12, 10.16},
     {0.0, 0.01, 0.01004, 0.01008, 0.05008, 0.09008},
     Unit::Seconds,
     false},
    {"missing timestamp", {kMissingTimestamp, kMissingTimestamp, kMissingTimestamp}, {0.0, 0.04, 0.08},
     Unit::Seconds, true},
    {"not a number", {kNaN, 0.04, 0.08}, {0.0, 0.04, 0.08}, Unit::Seconds, true},
    {"standing still", {3.0, 3.0, 3.0, 3.0}, {0.0, 0.0, 0.08, 0.12}, Unit::Seconds, true},
};

class HostTimeTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostTimeTest, GivesTheClipsSeconds) {
    const Case& c = GetParam();
    frei0r::HostTime clock;
    for (size_t i = 0; i < c.times.size(); ++i) {
        EXPECT_NEAR(clock.secondsFor(c.times[i], kRate), c.seconds[i], 1e-9) << "frame " << i;
    }
    EXPECT_EQ(clock.unit(), c.unit);
    EXPECT_EQ(clock.countsFrames(), c.counting);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostTimeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(HostTime, TellsAStepBackOfUnderASecond) {
    struct Step {
        double time;
        bool backALittle;
    };
    const Step steps[] = {{0.0, false}, {0.04, false}, {0.08, false}, {0.04, true}, {0.12, false}, {-5.0, false}};
    frei0r::HostTime clock;
    for (const Step& s : steps) {
        clock.secondsFor(s.time, kRate);
        EXPECT_EQ(clock.steppedBackALittle(), s.backALittle) << "at " << s.time;
    }
}

} // namespace

} // namespace qorfx::test
