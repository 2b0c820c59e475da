// qorfx-render as a host, seen from stub plug-ins that log the calls they get: the order of the
// calls, the pacing of a plug-in that keeps its own clock, and the beat info every frame carries.
#include "ffgl/FfglAbi.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace qorfx::test {

namespace {

struct CallOrderCase {
    const char* name;
    const char* plugin;
    int exitCode;
    bool setTime; // whether set time (20) goes with every frame
};

// The order real hosts use: initialise, info, extended info, the four capabilities, then the
// parameters one by one (name, type, default, range, group, and an option's elements); set time
// only to a plug-in that takes it; de-initialise only what initialised.
TEST(RenderTool, HostCallsThePlugInInTheOrderHostsUse) {
    const std::string work = freshWorkFolder();
    std::vector<std::string> load = {"34", "0", "13", "10 5", "10 16", "10 10", "10 11", "4"};
    for (int i = 0; i < 18; ++i) {
        const std::string n = std::to_string(i);
        load.insert(load.end(), {"5 " + n, "15 " + n, "6 " + n, "41 " + n, "50 " + n});
        if (i == 8) { // the option: two elements
            load.insert(load.end(), {"31 8", "35 8", "36 8", "35 8", "36 8"});
        }
    }
    // then the offline rendering the stubs do not offer
    load.insert(load.end(), {"18", "49 " + std::to_string(ffgl::kCapOfflineRendering)});
    const std::vector<CallOrderCase> cases = {
        {"takes set time", QORFX_STUB_HOST_CHECK, 0, true},
        {"refuses set time", QORFX_STUB_NO_SET_TIME, 0, false},
        {"fails to initialise", QORFX_STUB_FAIL_INITIALISE, 5, false},
    };
    for (const auto& c : cases) {
        const std::string out = (fs::path(work) / "out").string();
        fs::remove_all(out);
        fs::create_directories(out);
        const ToolRun run = runRender(work, {"-o", (fs::path(out) / "f%d.png").string(), "--frames", "2",
                                             "--size", "8x6", "--fast", "--plugin", c.plugin});
        const std::vector<std::string> calls = loggedCalls(run.err);
        SCOPED_TRACE(std::string(c.name) + "\ncalls: " + join(calls) + "\nstderr:\n" + run.err);
        ASSERT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode != 0) {
            EXPECT_EQ(calls, std::vector<std::string>{"34"}) << "nothing after a failed initialise";
            continue;
        }
        ASSERT_GT(calls.size(), load.size());
        EXPECT_EQ(
            std::vector<std::string>(calls.begin(), calls.begin() + static_cast<ptrdiff_t>(load.size())),
            load);
        std::vector<std::string> frames(calls.begin() + static_cast<ptrdiff_t>(load.size()), calls.end());
        std::vector<std::string> expected;
        for (int f = 0; f < 2; ++f) {
            if (c.setTime) {
                expected.push_back("20");
            }
            expected.push_back("17");
        }
        expected.insert(expected.end(), {"19", "2"});
        EXPECT_EQ(frames, expected);
    }
}

// The stub keeps its own clock: it is paced unless --fast, and told so unless asked for real time.
TEST(RenderTool, APlugInWithoutOfflineRenderingIsPacedWithANote) {
    struct Case {
        const char* name;
        const char* option;
        bool note;
        bool paced;
    };
    const Case cases[] = {
        {"by default", nullptr, true, true},
        {"--realtime", "--realtime", false, true},
        {"--fast", "--fast", false, false},
    };
    const std::string work = freshWorkFolder();
    const int frames = 10; // of the built-in 30 fps clip: paced, at least 0.3 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"-o",           (fs::path(work) / "out.png").string(),
                                         "--frames",     std::to_string(frames),
                                         "--size",       "8x6",
                                         "-y",           "--plugin",
                                         QORFX_STUB_COPY};
        if (c.option != nullptr) {
            args.emplace_back(c.option);
        }
        const auto started = std::chrono::steady_clock::now();
        const ToolRun run = runRender(work, args);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string note =
            "qorfx-render: note: plug-in 'Stub' keeps its own clock: frames are paced in "
            "real time (--fast does not pace them)\n";
        EXPECT_EQ(run.err, c.note ? note : "");
        if (c.paced) {
            EXPECT_GE(seconds, (frames - 1) / 30.0);
        }
    }
}

// With --bpm every frame carries the tempo and the position in a 4-beat bar at the clip time of
// that frame (the built-in clip runs at 30 fps).
TEST(RenderTool, BeatInfoCarriesTheBarPhaseOfClipTime) {
    const std::string work = freshWorkFolder();
    for (const double bpm : {120.0, 128.0, 90.5}) {
        std::ostringstream tempo;
        tempo << bpm;
        SCOPED_TRACE("--bpm " + tempo.str());
        const ToolRun run =
            runRender(work, {"-o", (fs::path(work) / "out.png").string(), "-y", "--frames", "40", "--size",
                             "8x6", "--fast", "--bpm", tempo.str(), "--plugin", QORFX_STUB_HOST_CHECK});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::pair<double, double>> beats;
        for (const auto& call : loggedCalls(run.err)) {
            std::istringstream in(call);
            int code = 0;
            double sent = 0, phase = 0;
            if (in >> code >> sent >> phase && code == 38) {
                beats.emplace_back(sent, phase);
            }
        }
        ASSERT_EQ(beats.size(), 40u);
        for (size_t f = 0; f < beats.size(); ++f) {
            const double bars = static_cast<double>(f) / 30.0 * bpm / 240.0;
            const double expected = bars - std::floor(bars);
            // Near a bar line the phase may come out at either end.
            const double off = std::abs(beats[f].second - expected);
            EXPECT_NEAR(beats[f].first, bpm, 1e-3) << "frame " << f;
            EXPECT_LT(std::min(off, 1.0 - off), 1e-4)
                << "frame " << f << ": phase " << beats[f].second << ", expected " << expected;
        }
    }
}

} // namespace

} // namespace qorfx::test
