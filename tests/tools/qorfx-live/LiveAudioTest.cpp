// qorfx-live --audio, under a private X server: the tempo the show follows settles on the beat of a
// click track played along.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qorfx::test {

namespace {

// A 128 BPM click track played along: the tempo the show follows settles on it.
TEST(LiveTool, TheBeatOfPlayedAudioSetsTheTempo) {
    const std::string folder = freshWorkFolder();
    const std::string clicks = in(folder, "clicks.wav");
    std::string error;
    ASSERT_TRUE(runFfmpeg(folder,
                          {"-f", "lavfi", "-i",
                           "aevalsrc='if(gte(t,0.37)*lt(mod(t-0.37,60/128),0.012),"
                           "sin(2*PI*1500*t)*exp(-200*mod(t-0.37,60/128)),0)':s=44100:d=30",
                           clicks},
                          error))
        << error;
    const LiveRun run = runLive(folder, {"--audio", clicks, "--no-controls", "--seconds", "14"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t last = run.out.rfind("audio: tempo ");
    ASSERT_NE(last, std::string::npos) << run.out;
    EXPECT_NEAR(std::atof(run.out.c_str() + last + 13), 128.0, 1.0) << run.out;
}

} // namespace

} // namespace qorfx::test
