// qorfx-render on the clip's clock, through the real binary and the real modules: the same pictures
// whatever else the machine is doing, and timed keyframes at the clip's time.
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace qorfx::test {

namespace {

namespace fs = std::filesystem;

// Keeps every core busy with threads of this process while it lives.
class BusyCores {
  public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            threads.emplace_back([this] {
                uint64_t spin = 0;
                while (!stop.load(std::memory_order_relaxed)) {
                    spin = spin * 6364136223846793005u + 1442695040888963407u;
                }
                sink.fetch_add(spin, std::memory_order_relaxed);
            });
        }
    }
    ~BusyCores() {
        stop = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

  private:
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sink{0};
    std::vector<std::thread> threads;
};

TEST(RenderClipClock, TheSameRenderOnAQuietAndOnABusyMachineGivesTheSameFrames) {
    const std::string work = freshWorkFolder();
    const std::string clip = std::string(QORFX_MEDIA_DIR) + "/Megamind.avi";
    ASSERT_TRUE(fs::exists(clip)) << "the media fixture fetches " << clip;
    // People in the picture from the first frame; the moshes with a keyframe every half second.
    struct Module {
        const char* name;
        const char* path;
        std::vector<std::string> settings;
    };
    const Module modules[] = {
        {"datamosh", QORFX_DATAMOSH_MODULE, {"--set", "Keyframe Every=0"}},
        {"body mosh", QORFX_BODY_MOSH_MODULE, {"--set", "Keyframe Every=0", "--set", "Keep Face=1"}},
        {"body key", QORFX_BODY_KEY_MODULE, {"--set", "Output=Silhouette", "--set", "Glow=0.8"}},
    };
    const int frames = 20;
    for (const Module& module : modules) {
        SCOPED_TRACE(module.name);
        std::vector<Picture> renders[2];
        for (int run = 0; run < 2; ++run) {
            const std::string out = (fs::path(work) / (std::to_string(run) + "-%04d.png")).string();
            std::vector<std::string> args = {clip,     "--plugin", module.path,
                                             "--size", "360x264",  "-o",
                                             out,      "--frames", std::to_string(frames),
                                             "-y"};
            args.insert(args.end(), module.settings.begin(), module.settings.end());
            ToolRun render;
            if (run == 0) {
                render = runRender(work, args);
            } else {
                const BusyCores busy;
                render = runRender(work, args);
            }
            ASSERT_EQ(render.exitCode, 0) << render.err;
            std::string error;
            ASSERT_TRUE(readFrames(work, out, 360, 264, renders[run], error)) << error;
            ASSERT_EQ(renders[run].size(), static_cast<size_t>(frames));
        }
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(renders[0][i].rgba, renders[1][i].rgba) << "frame " << i;
        }
    }
}

// Flat frames of their own colour each, "Mosh" at 100 %: the output keeps the last keyframe's colour
// until the next keyframe brings the frame's own. Any two colours differ by 70 in some channel, so
// the composite never lets the live picture through between keyframes.
TEST(RenderClipClock, TimedKeyframesLandWhereTheClipsTimeSaysAtEachFrameRate) {
    const std::string work = freshWorkFolder();
    const int frames = 40;
    std::vector<Picture> inputs;
    for (int i = 0; i < frames; ++i) {
        const auto level = [](int step) { return static_cast<uint8_t>(20 + 70 * (step % 4)); };
        Picture picture{32, 18, {}};
        for (int p = 0; p < 32 * 18; ++p) {
            picture.rgba.insert(picture.rgba.end(), {level(i), level(i / 4), level(i / 16), 255});
        }
        inputs.push_back(std::move(picture));
    }
    const std::string sequence = (fs::path(work) / "in-%04d.png").string();
    std::string error;
    ASSERT_TRUE(writePngs(work, inputs, sequence, error)) << error;

    const double interval = 0.5; // "Keyframe Every" at 0
    for (const int rate : {24, 25, 30}) {
        SCOPED_TRACE(std::to_string(rate) + " fps");
        std::vector<int> predicted;
        double lastKey = -100.0;
        for (int i = 0; i < frames; ++i) {
            const double time = static_cast<double>(i) / rate;
            if (time - lastKey >= interval) {
                predicted.push_back(i);
                lastKey = time;
            }
        }
        const std::string out = (fs::path(work) / ("out-" + std::to_string(rate) + "-%04d.png")).string();
        const ToolRun render =
            runRender(work, {sequence, "--rate", std::to_string(rate), "--plugin", QORFX_DATAMOSH_MODULE,
                             "--set", "Keyframe Every=0", "--set", "Mosh=1", "--set", "Scanlines=0", "--set",
                             "Glitch Blocks=0", "-o", out, "-y"});
        ASSERT_EQ(render.exitCode, 0) << render.err;
        std::vector<Picture> outputs;
        ASSERT_TRUE(readFrames(work, out, 32, 18, outputs, error)) << error;
        ASSERT_EQ(outputs.size(), inputs.size());
        std::vector<int> live;
        for (int i = 0; i < frames; ++i) {
            if (meanDifference(outputs[i], inputs[i]) < 1.0) {
                live.push_back(i);
            } else {
                EXPECT_LT(meanDifference(outputs[i], outputs[i - 1]), 1.0)
                    << "frame " << i << " holds the last";
            }
        }
        EXPECT_EQ(live, predicted);
    }
}

} // namespace

} // namespace qorfx::test
