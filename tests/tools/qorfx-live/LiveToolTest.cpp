// qorfx-live end to end under a private X server: the window's snapshot against qorfx-render's
// output, OSC on the loopback address, keys through xdotool, and the failures' lines and codes.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

struct SnapshotCase {
    const char* name;
    bool file;
    std::vector<std::string> same;  // for both tools
    std::vector<std::string> extra; // for qorfx-live
    int width, height;
    bool equalToBypass;
};

TEST(LiveTool, SnapshotIsQorfxRenderOutputInBypassAndShowsTheEffectOtherwise) {
    const std::vector<SnapshotCase> cases = {
        {"looped file, bypass", true, {"--set", "Mix=0"}, {"--seconds", "2.5"}, 96, 64, true},
        {"built-in clip, bypass", false, {"--set", "Mix=0"}, {"--frames", "20"}, 640, 360, true},
        {"built-in clip at --size",
         false,
         {"--set", "Mix=0", "--size", "320x180"},
         {"--frames", "10"},
         320,
         180,
         true},
        {"looped file, effect", true, {"--set", "Mix=1"}, {"--seconds", "2.5"}, 96, 64, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = freshWorkFolder();
        const std::string input = c.file ? makeClip(folder) : std::string();
        std::vector<std::string> args = {"--snapshot", in(folder, "snapshot.png")};
        if (c.file) {
            args.push_back(input);
        }
        args.insert(args.end(), c.same.begin(), c.same.end());
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const LiveRun run = runLive(folder, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("frames per second, longest gap"), std::string::npos) << run.out;
        expectSnapshotMatches(folder, run.out, input, c.same, c.width, c.height, c.equalToBypass);
    }
}

TEST(LiveTool, APresetGivesTheSameFirstFrameAndValuesAsInQorfxRender) {
    const std::string folder = freshWorkFolder();
    const std::string preset = in(folder, "look.json");
    std::ofstream(preset) << R"({"module": "QrDm", "parameters": {"Mosh": 0.3, "Block Size": 0.123456789, )"
                          << R"("Beat Keyframe": 1, "Mix": 0}})";
    const LiveRun run =
        runLive(folder, {"--preset", preset, "--frames", "1", "--snapshot", in(folder, "snapshot.png"),
                         "--save-preset", in(folder, "end.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSnapshotMatches(folder, run.out, "", {"--preset", preset}, 640, 360, true);

    // The values as both tools list them, and as the live run saved them.
    const LiveRun liveList = runLive(folder, {"--list", "--preset", preset});
    const ToolRun renderList = runRender(folder, {"--list", "--preset", preset});
    ASSERT_EQ(liveList.exitCode, 0) << liveList.err;
    EXPECT_EQ(liveList.out, renderList.out);
    EXPECT_NE(liveList.out.find("Block Size        standard    0.35     0.1234567"), std::string::npos)
        << liveList.out;
    const LiveRun again = runLive(folder, {"--list", "--preset", in(folder, "end.json")});
    EXPECT_EQ(again.out, liveList.out) << "the saved preset holds the values it started with";

    std::ofstream(in(folder, "other.json")) << R"({"module": "QrDm", "parameters": {"Mix": 0.5, "Mixx": 1}})";
    const LiveRun bad = runLive(folder, {"--preset", in(folder, "other.json"), "--frames", "1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("preset '" + in(folder, "other.json") + "': no parameter 'Mixx'"),
              std::string::npos)
        << bad.err;
}

// Sends OSC messages to qorfx-live on the loopback address.
class OscSender {
  public:
    explicit OscSender(int port)
        : port(port), address(lo_address_new("127.0.0.1", std::to_string(port).c_str())) {}
    ~OscSender() { lo_address_free(address); }
    void number(const std::string& path, float value) { lo_send(address, path.c_str(), "f", value); }
    void text(const std::string& path, const std::string& value) {
        lo_send(address, path.c_str(), "s", value.c_str());
    }
    void bare(const std::string& path) { lo_send(address, path.c_str(), ""); }
    // Bytes that are not an OSC packet.
    void raw(const std::string& bytes) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        close(s);
    }

  private:
    int port;
    lo_address address;
};

int listeningPort(const LiveProcess& live) {
    EXPECT_TRUE(live.waitForOutput("listening for OSC on UDP port ")) << live.err();
    return static_cast<int>(numberAfter(live.out(), "listening for OSC on UDP port "));
}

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

TEST(LiveTool, KeysSelectChangeAndPress) {
    const std::string folder = freshWorkFolder();
    const std::string input = makeClip(folder);
    LiveProcess live;
    live.start(folder, {input, "--seconds", "40", "--snapshot", in(folder, "snapshot.png")});
    // Mosh is selected first; Tab moves to Keyframe Every; Shift-Tab twice wraps round to Mix.
    std::vector<std::string> keys = {"Up",        "shift+Down", "Tab", "Up", "shift+Tab",
                                     "shift+Tab", "space",      "b",   "t"};
    for (int i = 0; i < 22; ++i) {
        keys.push_back("Down");
    }
    ASSERT_TRUE(sendKeys(keys));
    ASSERT_TRUE(live.waitForOutput("key: Mix = 0 [0 %]")) << live.out();
    quitWithEscape();
    ASSERT_EQ(live.finish(), 0) << live.err();
    const std::string out = live.out();
    for (const char* said :
         {"key: Mosh = 0.8 [80 %]\nkey: Mosh = 0.79 [79 %]\nkey: Keyframe Every = 0.4 [4.3 s]\n",
          "key: Keyframe Now pressed\nkey: beat off\nkey: tap, tempo 120.0 BPM\n",
          "key: Mix = 0.95 [95 %]"}) {
        EXPECT_NE(out.find(said), std::string::npos) << said << "\nin:\n" << out;
    }
    expectSnapshotMatches(folder, out, input, {"--set", "Mix=0"}, 96, 64, true);
}

TEST(LiveTool, AnInputThatStopsMidShowLeavesTheLastFrame) {
    const std::string folder = freshWorkFolder();
    std::string error;
    ASSERT_TRUE(runFfmpeg(folder,
                          {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-frames:v", "40", "-c:v",
                           "mjpeg", in(folder, "long.mkv")},
                          error))
        << error;
    const std::string bytes = readFile(in(folder, "long.mkv"));
    writeFile(in(folder, "half.mkv"), bytes.substr(0, bytes.size() / 2));
    const LiveRun run = runLive(folder, {in(folder, "half.mkv"), "--seconds", "4"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("qorfx-live: warning: the input stopped: cannot read '" + in(folder, "half.mkv")),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("; showing its last frame"), std::string::npos) << run.err;
}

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

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    bool withoutDisplay;
    int exitCode;
    std::string line;
};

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

TEST(LiveTool, FailuresSayWhatAndEndWithTheirCode) {
    const std::vector<FailureCase> cases = {
        {"missing camera",
         {"--camera", "/dev/qorfx-no-camera"},
         false,
         3,
         "qorfx-live: cannot open camera '/dev/qorfx-no-camera': No such file or directory"},
        {"no display", {"--frames", "1"}, true, 4, "qorfx-live: cannot open a window: "},
        {"plug-in fails to load",
         {"--plugin", "/nonexistent/Plugin.so", "--frames", "1"},
         false,
         5,
         "qorfx-live: cannot load plug-in '/nonexistent/Plugin.so'"},
        {"unknown parameter",
         {"--set", "Blok Size=1", "--frames", "1"},
         false,
         2,
         "qorfx-live: --set 'Blok Size=1': unknown parameter 'Blok Size'"},
        {"camera and file",
         {"--camera", "/dev/video0", "clip.mp4"},
         false,
         2,
         "qorfx-live: both a camera and an input given"},
        {"bad OSC port",
         {"--osc", "70000"},
         false,
         2,
         "qorfx-live: --osc '70000': expected a UDP port number"},
        {"figures every no time",
         {"--figures", "0"},
         false,
         2,
         "qorfx-live: --figures '0': expected a time in seconds above 0"},
        {"codec without a recording",
         {"--codec", "hap", "--frames", "1"},
         false,
         2,
         "qorfx-live: --codec is the codec of --record: give --record FILE too"},
        {"audio from a file without sound",
         {"--audio", "/dev/null", "--frames", "1"},
         false,
         3,
         "qorfx-live: cannot open '/dev/null' for its audio: "},
        {"recording in a container without the codec",
         {"--record", "show.mp4", "--codec", "hap", "--frames", "1"},
         false,
         2,
         "qorfx-live: cannot write 'show.mp4' with hap: it goes into .mov"},
    };
    for (const auto& c : cases) {
        const std::string folder = freshWorkFolder();
        const std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
        if (c.withoutDisplay) {
            unsetenv("DISPLAY");
        }
        const LiveRun run = runLive(folder, c.args);
        setenv("DISPLAY", display.c_str(), 1);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << c.name << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

} // namespace

} // namespace qorfx::test
