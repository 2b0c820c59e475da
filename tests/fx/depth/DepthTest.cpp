// The depth analyser through plugMain, with a stand-in network whose output is a known function of
// the colour: what it publishes, when it captures, what it drops, how it fails; and the real
// depth model once.
#include "fx/depth/DepthNormalise.h"
#include "tests/fx/depth/DepthProbe.h"
#include "tests/fx/depth/ProbeHost.h"
#include "tests/fx/depth/StandInNetworks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadNames.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qorfx::test::depthProbeRecord;
using qorfx::test::depthProbeSettings;
using qorfx::test::kNoResult;
using qorfx::test::Rgba8;
using Pixels = std::vector<Rgba8>;

constexpr int kSide = fx::kDepthSide;
constexpr int kBlock = 4;                    // input pixels per reduced pixel and axis
constexpr int kPictureSide = kSide * kBlock; // 896
constexpr int kTextureSide = 1024;           // the picture fills 0.875 of the texture

enum class Layout { Plain, MirroredX, MirroredY };

// One reduced pixel, bottom row first: opaque, a fifth opaque (colour premultiplied) or clear.
struct Block {
    Rgba8 premultiplied;
    Rgba8 reduced; // what the reduction pass gives: plain colour, opaque
};

Block blockAt(int x, int y) {
    const auto r = static_cast<uint8_t>(x);
    const auto g = static_cast<uint8_t>(y);
    const auto b = static_cast<uint8_t>((x * 7 + y * 13) & 255);
    if ((x * y) % 17 == 3) {
        return {{0, 0, 0, 0}, {0, 0, 0, 255}};
    }
    if ((x + y) % 5 == 0) {
        // alpha 51: un-premultiplying multiplies by 5 exactly
        const Rgba8 p{static_cast<uint8_t>(r / 5), static_cast<uint8_t>(g / 5), static_cast<uint8_t>(b / 5),
                      51};
        return {p,
                {static_cast<uint8_t>(p.r * 5), static_cast<uint8_t>(p.g * 5), static_cast<uint8_t>(p.b * 5),
                 255}};
    }
    return {{r, g, b, 255}, {r, g, b, 255}};
}

Block blockIn(Layout layout, int x, int y) {
    switch (layout) {
    case Layout::MirroredX:
        return blockAt(kSide - 1 - x, y);
    case Layout::MirroredY:
        return blockAt(x, kSide - 1 - y);
    default:
        return blockAt(x, y);
    }
}

// A host input texture and what the analyser should make of it.
struct Picture {
    qorfx::host::HostTexture texture;
    ffgl::TextureRecord record{};
    std::vector<float> networkOutput; // top row first

    void create(Layout layout) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kPictureSide) * kPictureSide * 4);
        for (int py = 0; py < kPictureSide; ++py) {
            for (int px = 0; px < kPictureSide; ++px) {
                const Rgba8 c = blockIn(layout, px / kBlock, py / kBlock).premultiplied;
                uint8_t* out = &pixels[(static_cast<size_t>(py) * kPictureSide + px) * 4];
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                out[3] = c.a;
            }
        }
        texture.create(kTextureSide, kTextureSide);
        texture.upload(kPictureSide, kPictureSide, pixels.data());
        record = {kPictureSide, kPictureSide, kTextureSide, kTextureSide, texture.id()};

        // the stand-in network: the colour one row above, in top-first rows
        networkOutput.assign(static_cast<size_t>(fx::kDepthPixels), 0.0f);
        for (int y = 1; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Rgba8 c = blockIn(layout, x, kSide - y).reduced;
                networkOutput[static_cast<size_t>(y) * kSide + x] = qorfx::test::colourAbove(
                    static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                    static_cast<float>(c.b) / 255.0f);
            }
        }
    }
};

// The picture the probe shows for `output` after the results before it left `range` behind.
Pixels shownDepth(const std::vector<float>& output, fx::DepthRange& range) {
    std::vector<float> scratch(output.size());
    std::vector<uint8_t> bytes(output.size());
    fx::normaliseDepth(output.data(), scratch.data(), range, bytes.data());
    Pixels shown(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        shown[i] = {bytes[i], 0, 0, 255};
    }
    return shown;
}

std::string difference(const Pixels& got, const Pixels& expected) {
    size_t count = 0;
    size_t first = got.size();
    for (size_t i = 0; i < got.size(); ++i) {
        if (!(got[i] == expected[i])) {
            first = count++ == 0 ? i : first;
        }
    }
    if (count == 0) {
        return "none";
    }
    const Rgba8 g = got[first];
    const Rgba8 e = expected[first];
    return std::to_string(count) + " pixels differ, first at (" + std::to_string(first % kSide) + ", " +
           std::to_string(first / kSide) + "): " + std::to_string(g.r) + "," + std::to_string(g.g) + "," +
           std::to_string(g.b) + "," + std::to_string(g.a) + " instead of " + std::to_string(e.r) + "," +
           std::to_string(e.g) + "," + std::to_string(e.b) + "," + std::to_string(e.a);
}

// Holds the worker back, before its frame's analysis, until the test opens the gate.
std::mutex gateMutex;
std::condition_variable gateOpened;
bool gateOpen = false;

void openGate() {
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
    }
    gateOpened.notify_all();
}

void waitAtGate() {
    std::unique_lock<std::mutex> lock(gateMutex);
    gateOpened.wait(lock, [] { return gateOpen; });
}

// Refuses two thread starts, then lets the worker start.
int startAttempts = 0;

bool startOnThirdAttempt() {
    return ++startAttempts >= 3;
}

class DepthTest : public qorfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        depthProbeSettings() = {};
        depthProbeSettings().model = &qorfx::test::colourAboveNetwork;
        depthProbeRecord() = {};
        gateOpen = false;
        startAttempts = 0;
        plain.create(Layout::Plain);
        mirroredX.create(Layout::MirroredX);
        mirroredY.create(Layout::MirroredY);
    }

    void TearDown() override {
        openGate();
        host.stop();
        fx::depthWorkerSeams().beforeFrame = nullptr;
        fx::depthWorkerSeams().threadCanStart = nullptr;
        plain.texture.release();
        mirroredX.texture.release();
        mirroredY.texture.release();
    }

    void start() { ASSERT_TRUE(host.start(kSide, kSide)); }

    // Renders frames of `picture` at the current host time until the probe shows `expected`.
    // False when it shows one of `forbidden` first, or nothing within the limit of real time.
    bool awaitShown(const Picture& picture, const Pixels& expected, const std::vector<Pixels>& forbidden = {},
                    double limitSeconds = 60.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        Pixels shown;
        while (std::chrono::steady_clock::now() < deadline) {
            shown = host.frame(picture.record);
            if (shown == expected) {
                return true;
            }
            for (const Pixels& wrong : forbidden) {
                if (shown == wrong) {
                    ADD_FAILURE() << "showed a frame that should have been dropped";
                    return false;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "expected picture not shown: " << difference(shown, expected);
        return false;
    }

    // Frames until the log holds `message`, within the limit of real time.
    bool awaitMessage(qorfx::test::LogCapture& log, const Picture& picture, const std::string& message) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            host.frame(picture.record);
            for (const std::string& received : log.messages()) {
                if (received == message) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    qorfx::test::ProbeHost host;
    Picture plain;
    Picture mirroredX;
    Picture mirroredY;
    fx::DepthRange range; // follows the worker's smoothed range
};

TEST_F(DepthTest, PublishesTheNormalisedNetworkOutputBottomRowFirst) {
    start();
    EXPECT_EQ(host.frame(plain.record), Pixels(static_cast<size_t>(fx::kDepthPixels), kNoResult));
    ASSERT_TRUE(awaitShown(plain, shownDepth(plain.networkOutput, range)));
    const std::vector<std::string> names = qorfx::test::threadNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "qorfx-depth"), 1) << "the worker shows by name";

    const std::vector<bool>& hasDepth = depthProbeRecord().hasDepthAfterUpdate;
    ASSERT_GE(hasDepth.size(), 2u);
    EXPECT_TRUE(hasDepth.back());
    EXPECT_EQ(std::count(hasDepth.begin(), hasDepth.end(), false), static_cast<long>(hasDepth.size()) - 1)
        << "hasDepth is false until the frame that uploads the first result";

    host.stop();
    EXPECT_EQ(depthProbeRecord().hasDepthAfterRelease, std::vector<bool>{false});
}

TEST_F(DepthTest, CapturesAtMostEveryEighthOfASecond) {
    struct Row {
        double afterCapture; // host time of the next frame after a capture
        bool captures;
    };
    start();
    ASSERT_TRUE(awaitShown(plain, shownDepth(plain.networkOutput, range)));
    const Picture* pictures[3] = {&plain, &mirroredX, &mirroredY};
    int shown = 0;
    for (const Row& row : {Row{0.1, false}, Row{0.124, false}, Row{0.125, true}, Row{0.6, true}}) {
        SCOPED_TRACE("next frame " + std::to_string(row.afterCapture) + " s after a capture");
        // the two pictures not on show
        const Picture* next = pictures[(shown + 1) % 3];
        const Picture* other = pictures[(shown + 2) % 3];
        host.advance(row.afterCapture);
        if (row.captures) {
            ASSERT_TRUE(awaitShown(*next, shownDepth(next->networkOutput, range)));
            shown = (shown + 1) % 3;
            continue;
        }
        host.frame(next->record);
        // A second after the capture the third picture is captured; the one before never was.
        host.advance(1.0 - row.afterCapture);
        fx::DepthRange rangeIfCaptured = range;
        const Pixels wrong = shownDepth(next->networkOutput, rangeIfCaptured);
        ASSERT_TRUE(awaitShown(*other, shownDepth(other->networkOutput, range), {wrong}));
        shown = (shown + 2) % 3;
    }
}

TEST_F(DepthTest, TimeRunningBackwardsCapturesAtOnce) {
    start();
    ASSERT_TRUE(awaitShown(plain, shownDepth(plain.networkOutput, range)));
    host.advance(0.5);
    ASSERT_TRUE(awaitShown(mirroredY, shownDepth(mirroredY.networkOutput, range)));
    // a pause of over a second restarts the instance's time at 0, before the last capture at 0.5
    host.advance(1.5);
    EXPECT_TRUE(awaitShown(mirroredX, shownDepth(mirroredX.networkOutput, range)));
}

TEST_F(DepthTest, FramesOfferedWhileTheWorkerHoldsOneAreDroppedNotQueued) {
    fx::depthWorkerSeams().beforeFrame = &waitAtGate;
    start();
    host.frame(plain.record); // captured; the worker waits at the gate
    fx::DepthRange afterPlain = range;
    const Pixels plainShown = shownDepth(plain.networkOutput, afterPlain);
    fx::DepthRange afterX = afterPlain;
    const Pixels mirroredXShown = shownDepth(mirroredX.networkOutput, afterX);
    for (int i = 0; i < 20; ++i) {
        host.advance(0.25);
        EXPECT_EQ(host.frame(mirroredX.record), Pixels(static_cast<size_t>(fx::kDepthPixels), kNoResult));
    }
    openGate();
    ASSERT_TRUE(awaitShown(mirroredY, plainShown, {mirroredXShown}));
    range = afterPlain;
    host.advance(0.25);
    EXPECT_TRUE(awaitShown(mirroredY, shownDepth(mirroredY.networkOutput, range), {mirroredXShown}));
}

TEST_F(DepthTest, ThreadThatCannotStartIsTriedAgainNextFrame) {
    qorfx::test::LogCapture log;
    fx::depthWorkerSeams().threadCanStart = &startOnThirdAttempt;
    start();
    host.frame(plain.record);
    host.frame(plain.record);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"cannot start depth thread", "cannot start depth thread"}));
    EXPECT_TRUE(awaitShown(plain, shownDepth(plain.networkOutput, range)));
    EXPECT_EQ(startAttempts, 3);
}

TEST_F(DepthTest, WorkerFailuresAreLoggedAndNoResultArrives) {
    struct Row {
        const char* what;
        const fx::NetModel* model;
        std::vector<std::string> messages; // the last is the worker's own
    };
    const Row rows[] = {
        {"output of another size", &qorfx::test::smallOutputNetwork, {"depth model failed to load"}},
        {"one input channel", &qorfx::test::greyInputNetwork, {"depth model failed to load"}},
        {"no layers", &qorfx::test::emptyNetwork, {"depth model failed to load"}},
        {"refused by the executor",
         &qorfx::test::malformedNetwork,
         {"network model refused: layer 0 (convolution): kernel height (field 10) is 0, must be 1 to 65536",
          "depth model failed to load"}},
        {"loading throws",
         &qorfx::test::throwingNetwork,
         {"network model refused: tensor 1: height -1 is negative", "depth analysis stopped (exception)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qorfx::test::LogCapture log;
        depthProbeRecord() = {};
        depthProbeSettings().model = row.model;
        start();
        ASSERT_TRUE(awaitMessage(log, plain, row.messages.back()));
        for (int i = 0; i < 10; ++i) {
            host.advance(0.25);
            EXPECT_EQ(host.frame(plain.record), Pixels(static_cast<size_t>(fx::kDepthPixels), kNoResult));
        }
        EXPECT_EQ(log.messages(), row.messages) << "the ended worker is not restarted";
        host.stop();
    }
}

TEST_F(DepthTest, RealDepthModelRunsInTheWorker) {
    depthProbeSettings().model = &fx::DepthModel;
    start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    Pixels shown;
    while (std::chrono::steady_clock::now() < deadline) {
        shown = host.frame(plain.record);
        if (depthProbeRecord().hasDepthAfterUpdate.back()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(depthProbeRecord().hasDepthAfterUpdate.back());
    // at least the 1004 outputs up to the 2nd percentile are at or below the low bound
    const auto nearest = std::count_if(shown.begin(), shown.end(), [](const Rgba8& p) { return p.r == 255; });
    EXPECT_GE(nearest, 1004);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(),
                            [](const Rgba8& p) { return p.g == 0 && p.b == 0 && p.a == 255; }));
}

} // namespace
