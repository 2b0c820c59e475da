// Hosts that are not polite: throwaway instances, two at once, calls from another thread, odd and
// large sizes, parameters out of range or without an end, frames without pixels, and a GL context
// of the host's own on the calling thread. Nothing crashes; the bad calls change nothing and say
// why once.
#include "tests/frei0r/Frei0rReference.h"
#include "tests/frei0r/StandardErrorCapture.h"
#include "tests/support/Frei0rHost.h"
#include "tests/support/GlTestContext.h"

#include "host/ProcessFigures.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace qorfx::test {

namespace {

class Frei0rHostileHostTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_EQ(datamosh.load(QORFX_FREI0R_DATAMOSH), "");
    }
    Frei0rModule datamosh;
};

bool allOpaque(const Frei0rFrame& frame) {
    return std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return (p >> 24) == 255; });
}

TEST_F(Frei0rHostileHostTest, ThrowawayInstancesStartNothing) {
    Frei0rModule bodyKey;
    ASSERT_EQ(bodyKey.load(QORFX_FREI0R_BODY_KEY), "");
    const size_t threads = host::threadCount();
    for (int i = 0; i < 20; ++i) {
        Frei0rFilter filter(i % 2 == 0 ? datamosh : bodyKey, 720, 576);
        ASSERT_TRUE(filter.ok());
        EXPECT_EQ(filter.set("Mix=0.5"), "");
    }
    EXPECT_EQ(host::threadCount(), threads);
}

TEST_F(Frei0rHostileHostTest, TwoInstancesAtOnceAndCallsFromAnotherThreadGiveEachItsOwnFrames) {
    const int w = 160, h = 90, n = 8;
    const std::vector<Frei0rFrame> inputs = clipFrames(w, h, n, 30.0);
    const std::vector<Frei0rFrame> alone = frei0rFrames(datamosh, w, h, inputs, [](int i) { return i / 30.0; });
    ASSERT_EQ(alone.size(), inputs.size());
    Frei0rFilter first(datamosh, w, h);
    Frei0rFilter second(datamosh, w, h);
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<size_t>(i);
        EXPECT_TRUE(first.update(i / 30.0, inputs[at]) == alone[at]) << "frame " << i;
        // Every other frame of the second instance on a thread of its own, as MLT moves them.
        Frei0rFrame out;
        if (i % 2 == 0) {
            std::thread([&] { out = second.update(i / 30.0, inputs[at]); }).join();
        } else {
            out = second.update(i / 30.0, inputs[at]);
        }
        EXPECT_TRUE(out == alone[at]) << "frame " << i;
    }
}

TEST_F(Frei0rHostileHostTest, AnySizeAHostSends) {
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {3, 2}, {642, 360}, {4096, 2160}};
    for (const auto& [w, h] : sizes) {
        const Frei0rFrame input = clipFrame(static_cast<int>(w), static_cast<int>(h), 0.5);
        Frei0rFilter moshed(datamosh, w, h);
        Frei0rFilter bypassed(datamosh, w, h);
        ASSERT_TRUE(moshed.ok() && bypassed.ok()) << w << "x" << h;
        EXPECT_EQ(bypassed.set("Mix=0"), "");
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(allOpaque(moshed.update(i / 30.0, input))) << w << "x" << h;
            EXPECT_TRUE(bypassed.update(i / 30.0, input) == input) << w << "x" << h;
        }
    }
    for (const auto& [w, h] : {std::pair<unsigned, unsigned>{0, 10}, {10, 0}, {100000, 10}}) {
        EXPECT_EQ(datamosh.construct(w, h), nullptr) << w << "x" << h;
    }
}

TEST_F(Frei0rHostileHostTest, BadParametersAndFramesChangeNothingAndAreSaidOnce) {
    StandardErrorCapture log;
    Frei0rFilter filter(datamosh, 64, 36);
    const int mix = datamosh.find("Mix");
    const int rate = datamosh.find("Frame Rate");
    const std::string unending(2000, '7'); // no end within what is read
    const Frei0rFrame input = clipFrame(64, 36, 0.0);
    for (int round = 0; round < 3; ++round) {
        datamosh.setDouble(filter.handle(), -1, 0.5);
        datamosh.setDouble(filter.handle(), 99, 0.5);
        datamosh.setText(filter.handle(), rate, "fast");
        datamosh.setText(filter.handle(), rate, nullptr);
        std::vector<char> noEnd(unending.begin(), unending.end());
        datamosh.setText(filter.handle(), rate, noEnd.data());
        Frei0rFrame untouched(input.size(), 0x12345678u);
        datamosh.update(filter.handle(), round / 30.0, nullptr, untouched.data());
        datamosh.update(filter.handle(), round / 30.0, input.data(), nullptr);
        EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint32_t p) { return p == 0x12345678u; }));
        filter.update(round / 30.0, input);
    }
    EXPECT_DOUBLE_EQ(datamosh.getDouble(filter.handle(), mix), 1.0);
    EXPECT_EQ(datamosh.getText(filter.handle(), rate), "30");
    const std::string said[] = {
        "Qor FX Datamosh: frei0r parameter -1 refused: there are 10, numbered from 0",
        "Qor FX Datamosh: frei0r \"Frame Rate\" 'fast' refused: frames a second from 1 to 240, as 25 or 30000/1001",
        "Qor FX Datamosh: frei0r frame without pixels skipped",
    };
    for (const std::string& line : said) {
        EXPECT_EQ(log.count(line), 1) << line << "\nin:\n" << log.text();
    }
}

// FFmpeg calls f0r_init once per filter and may call f0r_deinit while another filter's instance
// lives: that instance goes on drawing and speaking.
TEST_F(Frei0rHostileHostTest, ADeinitWhileAnInstanceLivesTakesNothingFromIt) {
    Frei0rModule second;
    ASSERT_EQ(second.load(QORFX_FREI0R_DATAMOSH), "");
    StandardErrorCapture log;
    Frei0rFilter filter(datamosh, 64, 36);
    EXPECT_EQ(filter.set("Mix=0"), "");
    const Frei0rFrame input = clipFrame(64, 36, 0.0);
    EXPECT_TRUE(filter.update(0.0, input) == input);
    second.deinit();
    EXPECT_TRUE(filter.update(1 / 30.0, input) == input);
    datamosh.setDouble(filter.handle(), 42, 0.5);
    filter.update(2 / 30.0, input);
    EXPECT_EQ(log.count("Qor FX Datamosh: frei0r parameter 42 refused: there are 10, numbered from 0"), 1)
        << log.text();
}

TEST_F(Frei0rHostileHostTest, TheHostsContextIsCurrentAgainAfterEveryCall) {
    const EGLContext hosts = eglGetCurrentContext();
    ASSERT_NE(hosts, EGL_NO_CONTEXT);
    {
        Frei0rFilter filter(datamosh, 64, 36);
        filter.update(0.0, clipFrame(64, 36, 0.0));
        EXPECT_EQ(eglGetCurrentContext(), hosts);
        std::thread([&] {
            filter.update(1 / 30.0, clipFrame(64, 36, 1 / 30.0));
            EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
        }).join();
        filter.update(2 / 30.0, clipFrame(64, 36, 2 / 30.0));
        EXPECT_EQ(eglGetCurrentContext(), hosts);
    }
    EXPECT_EQ(eglGetCurrentContext(), hosts);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Frei0rHostileHostTest, AnInputWithoutAlphaIsTakenAsOpaque) {
    StandardErrorCapture log;
    Frei0rFilter filter(datamosh, 64, 36);
    EXPECT_EQ(filter.set("Mix=0"), "");
    Frei0rFrame input = clipFrame(64, 36, 0.0);
    Frei0rFrame withoutAlpha = input;
    for (uint32_t& p : withoutAlpha) {
        p &= 0x00FFFFFFu;
    }
    EXPECT_TRUE(filter.update(0.0, withoutAlpha) == input);
    EXPECT_TRUE(filter.update(1 / 30.0, withoutAlpha) == input);
    EXPECT_EQ(log.count("Qor FX Datamosh: frei0r input is transparent all over: taken as an opaque picture "
                        "without alpha"),
              1);
}

} // namespace

} // namespace qorfx::test
