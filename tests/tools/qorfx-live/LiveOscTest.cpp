// qorfx-live driven over OSC on the loopback address, under a private X server: parameters, what it
// cannot read, presets whole or not at all, and a press or a new instance bringing the live picture back.
#include "tests/tools/qorfx-live/LiveOsc.h"
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qorfx::test {

namespace {

TEST(LiveTool, OscSetsParametersAndIgnoresWhatItCannotRead) {
    const std::string folder = freshWorkFolder();
    const std::string input = makeClip(folder);
    LiveProcess live;
    live.start(folder, {input, "--osc", "0", "--seconds", "40", "--snapshot", in(folder, "snapshot.png")});
    const int port = listeningPort(live);
    ASSERT_GT(port, 0);
    OscSender osc(port);
    osc.number("/qorfx/Mix", 0.0f);
    ASSERT_TRUE(live.waitForOutput("osc: Mix = 0 [0 %]")) << live.out() << live.err();
    osc.number("/qorfx/bpm", 128.0f);
    ASSERT_TRUE(live.waitForOutput("osc: tempo 128.0 BPM")) << live.out();
    // None of these changes anything; each kind is said once.
    osc.raw(std::string("not osc at all\0\0", 16));
    osc.number("/qorfx/Blok Size", 0.5f);
    osc.number("/qorfx/Blok Size", 0.5f);
    osc.text("/qorfx/Mix", "full");
    osc.bare("/qorfx/press/Mosh");
    osc.number("/other/Mix", 1.0f);
    osc.number("/qorfx/bpm", 9999.0f);
    osc.number("/qorfx/reinstantiate", 1.0f);
    for (const char* said :
         {"osc: a packet that is not OSC", "osc: unknown parameter 'Blok Size' in /qorfx/Blok Size",
          "osc: /qorfx/Mix wants one number, got 's'", "osc: 'Mosh' is not a button",
          "osc: address /other/Mix is not under /qorfx/", "tempo 9999.000000 is outside 20 to 400 BPM",
          "osc: /qorfx/reinstantiate takes no arguments, got 'f'"}) {
        EXPECT_TRUE(live.waitForError(said, 20)) << said << "\n" << live.err();
    }
    const std::string err = live.err();
    EXPECT_EQ(err.find("unknown parameter 'Blok Size'"), err.rfind("unknown parameter 'Blok Size'"))
        << "said twice:\n"
        << err;
    quitWithEscape();
    ASSERT_EQ(live.finish(), 0) << live.err();
    const std::string out = live.out();
    EXPECT_EQ(out.find("osc: Mix"), out.rfind("osc: Mix")) << out;
    // Still in bypass: the window shows the input frame unchanged.
    expectSnapshotMatches(folder, out, input, {"--set", "Mix=0"}, 96, 64, true);
}

TEST(LiveTool, AnOscPresetSwitchesTheLookWholeOrNotAtAll) {
    const std::string folder = freshWorkFolder();
    const std::string input = makeClip(folder);
    std::ofstream(in(folder, "bypass.json"))
        << R"({"module": "QrDm", "parameters": {"Mosh": 0.5, "Mix": 0}})";
    // Its first value fits; its second does not, so neither is set.
    std::ofstream(in(folder, "broken.json")) << R"({"module": "QrDm", "parameters": {"Mix": 1, "Mosh": 7}})";
    LiveProcess live;
    live.start(folder, {input, "--no-controls", "--osc", "0", "--presets", folder, "--seconds", "40",
                        "--snapshot", in(folder, "snapshot.png"), "--save-preset", in(folder, "end.json")});
    const int port = listeningPort(live);
    ASSERT_GT(port, 0);
    OscSender osc(port);
    osc.text("/qorfx/preset", "bypass");
    ASSERT_TRUE(live.waitForOutput("osc: preset bypass, 2 values")) << live.out() << live.err();
    osc.text("/qorfx/preset", "broken");
    osc.text("/qorfx/preset", "missing");
    osc.number("/qorfx/preset", 1.0f);
    for (const std::string& said :
         {"osc: preset '" + in(folder, "broken.json") + "': 'Mosh' = 7 is outside 0 to 1 (nothing changed)",
          "osc: cannot open preset '" + in(folder, "missing.json") + "'",
          std::string("/qorfx/preset wants one name")}) {
        EXPECT_TRUE(live.waitForError(said, 20)) << said << "\n" << live.err();
    }
    quitWithEscape();
    ASSERT_EQ(live.finish(), 0) << live.err();
    std::ifstream saved(in(folder, "end.json"));
    const std::string end((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(end.find(R"("Mosh": 0.5,)"), std::string::npos) << end;
    EXPECT_NE(end.find(R"("Mix": 0.0)"), std::string::npos) << end;
    expectSnapshotMatches(folder, live.out(), input, {"--set", "Mix=0"}, 96, 64, true);
}

// The mean of each colour channel.
std::vector<double> meanColour(const Picture& picture) {
    std::vector<double> sum(3, 0.0);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            sum[c] += picture.rgba[i + c];
        }
    }
    for (auto& s : sum) {
        s /= static_cast<double>(picture.rgba.size() / 4);
    }
    return sum;
}

TEST(LiveTool, AnOscPressOrANewInstanceBringsTheLivePictureBack) {
    // Red for half a second, then blue. With no live picture bled in, no glitches and the timer at
    // 10 s, the mosh picture keeps the first keyframe's red until a keyframe brings the blue: a
    // press, or an instance made again, whose first frame is a keyframe.
    const std::string folder = freshWorkFolder();
    std::string error;
    ASSERT_TRUE(runFfmpeg(folder,
                          {"-f", "lavfi", "-i",
                           "color=c=blue:s=64x48:r=10:d=30,drawbox=c=red:t=fill:enable='lt(t,0.5)'", "-c:v",
                           "ffv1", in(folder, "cut.mkv")},
                          error))
        << error;
    const std::vector<std::string> still = {"--set", "Mosh=1",          "--set", "Keyframe Every=1",
                                            "--set", "Glitch Blocks=0", "--set", "Scanlines=0"};
    struct Case {
        const char* address; // nothing sent when null
        const char* said;
    };
    for (const Case& c :
         {Case{nullptr, nullptr}, Case{"/qorfx/press/Keyframe Now", "osc: Keyframe Now pressed"},
          Case{"/qorfx/reinstantiate", "osc: instance made again"}}) {
        SCOPED_TRACE(c.address != nullptr ? c.address : "nothing sent");
        LiveProcess live;
        std::vector<std::string> args = {in(folder, "cut.mkv"),
                                         "--osc",
                                         "0",
                                         "--seconds",
                                         "40",
                                         "--snapshot",
                                         in(folder, "snapshot.png"),
                                         "--save-preset",
                                         in(folder, "end.json"),
                                         "-y"};
        args.insert(args.end(), still.begin(), still.end());
        // A long show's figures, made again with the instance too.
        args.insert(args.end(), {"--figures", "1"});
        live.start(folder, args);
        const int port = listeningPort(live);
        ASSERT_GT(port, 0);
        // The input has turned blue by then (it plays on the wall clock).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (c.address != nullptr) {
            OscSender(port).bare(c.address);
            ASSERT_TRUE(live.waitForOutput(c.said)) << live.out() << live.err();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        quitWithEscape();
        ASSERT_EQ(live.finish(), 0) << live.err();
        EXPECT_NE(live.out().find("figures: 1 s, resident "), std::string::npos) << live.out();
        const auto colour = meanColour(readPng(folder, in(folder, "snapshot.png"), 64, 48));
        if (c.address != nullptr) {
            EXPECT_GT(colour[2], colour[0] + 100) << "still red";
        } else {
            EXPECT_GT(colour[0], colour[2] + 100) << "a keyframe came unasked";
        }
        // The values the show set are the instance's still.
        std::ifstream saved(in(folder, "end.json"));
        const std::string end((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        EXPECT_NE(end.find(R"("Mosh": 1.0,)"), std::string::npos) << end;
        EXPECT_NE(end.find(R"("Keyframe Every": 1.0,)"), std::string::npos) << end;
    }
}

} // namespace

} // namespace qorfx::test
