// qorfx-live --record, under a private X server: the file holds what the window showed through a
// flood of OSC, and Ctrl-C still finishes it.
#include "tests/tools/qorfx-live/LiveOsc.h"
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qorfx::test {

namespace {

// The last frame of a recording, decoded.
Picture lastRecordedFrame(const std::string& folder, const std::string& recording, int width, int height) {
    std::vector<Picture> frames;
    std::string error;
    EXPECT_TRUE(readFrames(folder, recording, width, height, frames, error)) << error;
    return frames.empty() ? Picture{} : frames.back();
}

TEST(LiveTool, RecordingHoldsWhatTheWindowShowedThroughAFloodOfOsc) {
    const std::string folder = freshWorkFolder();
    const std::string recording = in(folder, "show.mkv");
    LiveProcess live;
    live.start(folder, {"--osc", "0", "--seconds", "3", "--record", recording, "--codec", "ffv1",
                        "--snapshot", in(folder, "snapshot.png")});
    const int port = listeningPort(live);
    ASSERT_GT(port, 0);
    OscSender osc(port);
    for (int i = 0; i < 3000; ++i) {
        osc.number(i % 2 == 0 ? "/qorfx/Mosh" : "/qorfx/Nothing", static_cast<float>(i % 100) / 100.0f);
    }
    ASSERT_EQ(live.finish(), 0) << live.err();
    const long long recorded = numberAfter(live.out(), "recorded '" + recording + "': ");
    EXPECT_GT(recorded, 0) << live.out();
    VideoShape shape;
    std::string error;
    ASSERT_TRUE(probe(folder, recording, shape, error)) << error;
    EXPECT_EQ(shape.width, 640);
    EXPECT_EQ(shape.height, 360);
    EXPECT_EQ(probeCodec(folder, recording), "ffv1,unknown,bgra");
    // Lossless: the file ends on exactly the frame the window showed last.
    const Picture shown = readPng(folder, in(folder, "snapshot.png"), 640, 360);
    const Picture last = lastRecordedFrame(folder, recording, 640, 360);
    EXPECT_TRUE(shown.rgba == last.rgba) << "mean difference " << meanDifference(shown, last);
}

TEST(LiveTool, CtrlCFinishesTheRecording) {
    const std::string folder = freshWorkFolder();
    const std::string recording = in(folder, "show.mov");
    LiveProcess live;
    live.start(folder, {"--osc", "0", "--seconds", "40", "--record", recording, "--codec", "hap"});
    ASSERT_GT(listeningPort(live), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    live.interrupt();
    EXPECT_EQ(live.finish(), 130) << live.err();
    EXPECT_NE(live.out().find("recorded '" + recording + "': "), std::string::npos) << live.out();
    VideoShape shape;
    std::string error;
    ASSERT_TRUE(probe(folder, recording, shape, error)) << error;
    EXPECT_GT(shape.frames, 0);
    EXPECT_EQ(probeCodec(folder, recording), "hap,unknown,rgb0");
}

} // namespace

} // namespace qorfx::test
