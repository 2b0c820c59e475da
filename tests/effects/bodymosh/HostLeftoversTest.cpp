// Both modules under a host that leaves state behind beyond the FFGL contract, as hosts that
// stream video through pixel buffers or draw their own interface do: before every call one item
// is left set; each call succeeds without a GL error, hands the item back as the host left it,
// and the pictures are right: the datamosh's keyframe and both bypasses show the input, the body
// mosh's matte follows the worker's person mask.
#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tests/support/PngFile.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

namespace qorfx::test {

namespace {

constexpr GLint kHostRowLength = 300;
constexpr GLsizeiptr kHostBufferBytes = 4 << 20;

struct Leftover {
    const char* name;
    void (*leave)(GLuint hostBuffer);
    bool (*stillThere)(GLuint hostBuffer);
    void (*clean)(); // what the host itself sets before its own transfers
};

GLint intState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

const Leftover kLeftovers[] = {
    {"pixel-unpack buffer bound", [](GLuint b) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, b); },
     [](GLuint b) { return intState(GL_PIXEL_UNPACK_BUFFER_BINDING) == static_cast<GLint>(b); },
     [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }},
    {"pixel-pack buffer bound", [](GLuint b) { glBindBuffer(GL_PIXEL_PACK_BUFFER, b); },
     [](GLuint b) { return intState(GL_PIXEL_PACK_BUFFER_BINDING) == static_cast<GLint>(b); },
     [] { glBindBuffer(GL_PIXEL_PACK_BUFFER, 0); }},
    {"unpack alignment 8 and row length 300",
     [](GLuint) {
         glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, kHostRowLength);
     },
     [](GLuint) {
         return intState(GL_UNPACK_ALIGNMENT) == 8 && intState(GL_UNPACK_ROW_LENGTH) == kHostRowLength;
     },
     [] {
         glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
     }},
    {"pack alignment 8 and row length 300",
     [](GLuint) {
         glPixelStorei(GL_PACK_ALIGNMENT, 8);
         glPixelStorei(GL_PACK_ROW_LENGTH, kHostRowLength);
     },
     [](GLuint) {
         return intState(GL_PACK_ALIGNMENT) == 8 && intState(GL_PACK_ROW_LENGTH) == kHostRowLength;
     },
     [] {
         glPixelStorei(GL_PACK_ALIGNMENT, 4);
         glPixelStorei(GL_PACK_ROW_LENGTH, 0);
     }},
    {"scissor test on an 8x8 box",
     [](GLuint) {
         glScissor(0, 0, 8, 8);
         glEnable(GL_SCISSOR_TEST);
     },
     [](GLuint) { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }, [] { glDisable(GL_SCISSOR_TEST); }},
    {"sRGB writes on", [](GLuint) { glEnable(GL_FRAMEBUFFER_SRGB); },
     [](GLuint) { return glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE; },
     [] { glDisable(GL_FRAMEBUFFER_SRGB); }},
    {"additive blending on",
     [](GLuint) {
         glEnable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ONE);
     },
     [](GLuint) { return glIsEnabled(GL_BLEND) == GL_TRUE && intState(GL_BLEND_DST_RGB) == GL_ONE; },
     [] {
         glDisable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ZERO);
     }},
};

void PrintTo(const Leftover& leftover, std::ostream* os) {
    *os << leftover.name;
}

// Mean absolute difference over RGB, 0..255.
double meanDifference(const host::PixelsRgba8& a, const std::vector<uint8_t>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            sum += std::abs(a[i + c] - b[i + c]);
        }
    }
    return sum / static_cast<double>(a.size() / 4 * 3);
}

class HostLeftoversTest : public GlTest, public ::testing::WithParamInterface<Leftover> {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        const Picture picture = readPng(std::string(QORFX_MEDIA_DIR) + "/astronaut.png", error);
        ASSERT_TRUE(error.empty()) << error;
        side = static_cast<uint32_t>(picture.width);
        // GL wants the bottom row first; so does the comparison with the read-back
        const size_t row = static_cast<size_t>(side) * 4;
        input.resize(picture.rgba.size());
        for (uint32_t y = 0; y < side; ++y) {
            std::memcpy(&input[(side - 1 - y) * row], &picture.rgba[y * row], row);
        }
        ASSERT_TRUE(texture.create(side, side));
        texture.upload(side, side, input.data());
        ASSERT_TRUE(output.create(side, side));
        glGenBuffers(1, &hostBuffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, hostBuffer);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, kHostBufferBytes, nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }

    void TearDown() override {
        glDeleteBuffers(1, &hostBuffer);
        texture.release();
        output.release();
    }

    // One call with the item left set: success, no GL error, the item handed back. Then the
    // picture as the host reads it, after its own clean-up.
    host::PixelsRgba8 frame(host::PluginInstance& instance, const std::string& label) {
        const Leftover& leftover = GetParam();
        // a host's stale picture, so that a pass that draws too little shows
        output.bind();
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        leftover.leave(hostBuffer);
        const host::InputFrame in{texture.id(), side, side, side, side};
        EXPECT_TRUE(instance.process(in, output.fbo())) << label;
        const GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << label << ": GL error 0x" << std::hex << error;
        EXPECT_TRUE(leftover.stillThere(hostBuffer)) << label << ": not handed back";
        leftover.clean();
        for (const std::string& deviation : host::glStateDeviations()) {
            ADD_FAILURE() << label << ": " << deviation;
        }
        return output.read();
    }

    static bool load(host::PluginModule& module, const char* path, host::PluginInstance& instance,
                     uint32_t width, uint32_t height, GLuint buffer) {
        std::string error;
        EXPECT_TRUE(module.load(path, error)) << error;
        GetParam().leave(buffer);
        const bool made = instance.instantiate(module, width, height, error);
        EXPECT_TRUE(made) << error;
        EXPECT_TRUE(GetParam().stillThere(buffer)) << "instantiate: not handed back";
        GetParam().clean();
        return made;
    }

    uint32_t side = 0;
    std::vector<uint8_t> input;
    host::HostTexture texture;
    host::HostFramebuffer output;
    GLuint hostBuffer = 0;
};

TEST_P(HostLeftoversTest, DatamoshKeyframeAndBypassShowTheInput) {
    host::PluginModule module;
    host::PluginInstance instance;
    ASSERT_TRUE(load(module, QORFX_DATAMOSH_MODULE, instance, side, side, hostBuffer));
    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("Glitch Blocks")), 0.0f));
    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("Scanlines")), 0.0f));

    EXPECT_LT(meanDifference(frame(instance, "keyframe"), input), 2.0) << "the keyframe shows the input";
    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("Mix")), 0.0f));
    EXPECT_TRUE(frame(instance, "bypass") == input) << "the bypass shows the input unchanged";
    instance.deinstantiate();
}

TEST_P(HostLeftoversTest, BodyMoshMatteFollowsThePersonAndBypassShowsTheInput) {
    host::PluginModule module;
    host::PluginInstance instance;
    ASSERT_TRUE(load(module, QORFX_BODY_MOSH_MODULE, instance, side, side, hostBuffer));
    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("Person")), 1.0f));
    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("View")), 1.0f)); // Matte

    // The matte is black until the worker's first mask arrives; the astronaut fills about half
    // the picture. The time limit only keeps a broken build from hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    double person = 0.0;
    int frames = 0;
    while (person < 0.3 && std::chrono::steady_clock::now() < limit) {
        const host::PixelsRgba8 matte = frame(instance, "matte frame " + std::to_string(frames++));
        int64_t white = 0;
        for (size_t i = 0; i < matte.size(); i += 4) {
            white += matte[i] >= 128 && matte[i] == matte[i + 1] && matte[i] == matte[i + 2] ? 1 : 0;
        }
        person = static_cast<double>(white) / static_cast<double>(matte.size() / 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(person, 0.3) << "the person mask never arrived in the matte";
    EXPECT_LE(person, 0.8);

    ASSERT_TRUE(instance.setParameter(static_cast<uint32_t>(module.findParameter("Mix")), 0.0f));
    EXPECT_TRUE(frame(instance, "bypass") == input) << "the bypass shows the input unchanged";
    instance.deinstantiate();
}

INSTANTIATE_TEST_SUITE_P(HostState, HostLeftoversTest, ::testing::ValuesIn(kLeftovers),
                         [](const ::testing::TestParamInfo<Leftover>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

} // namespace

} // namespace qorfx::test
