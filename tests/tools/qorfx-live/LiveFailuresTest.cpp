// qorfx-live's failures, under a private X server: each ends the program with one line naming the
// object and the reason, its exit code and nothing on stdout; an input that stops mid-show only warns.
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qorfx::test {

namespace {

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

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    bool withoutDisplay;
    int exitCode;
    std::string line;
};

TEST(LiveTool, FailuresSayWhatAndEndWithTheirCode) {
    // Beside the cases' folders, which each case makes afresh.
    std::filesystem::create_directories(QORFX_TEST_WORK);
    const std::string midiMap = in(QORFX_TEST_WORK, "unknown-parameter-midi-map.json");
    writeFile(midiMap, R"({"module": "QrDm", "controls": [{"parameter": "Volume", "channel": 1, "cc": 7}]})");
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
        {"a MIDI map naming an unknown parameter",
         {"--midi-map", midiMap, "--frames", "1"},
         false,
         2,
         "qorfx-live: MIDI map '" + midiMap + "': control 1 no parameter 'Volume' in Qor FX Datamosh\n"},
        {"no such MIDI port",
         {"--midi", "qorfx-no-such-port", "--frames", "1"},
         false,
         2,
         "qorfx-live: --midi 'qorfx-no-such-port': no MIDI port is named so (ports: "},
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
