#include "tests/effects/datamosh/HostRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in live allocations (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qorfx::test {

namespace {

std::unique_ptr<host::PluginModule>& loadedModule() {
    static std::unique_ptr<host::PluginModule> module;
    return module;
}

std::mutex logMutex;
std::vector<std::string> logLines;

// Like a host, de-initialises (2) and unloads the module before the process ends: during exit the
// module's own static objects may already be gone.
class ModuleUnloader : public ::testing::Environment {
  public:
    void TearDown() override { loadedModule().reset(); }
};

const ::testing::Environment* const moduleUnloader = ::testing::AddGlobalTestEnvironment(new ModuleUnloader);

} // namespace

Picture makePicture(int width, int height, const std::function<void(int x, int y, uint8_t* rgba)>& fill) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            fill(x, y, p.at(x, y));
        }
    }
    return p;
}

Picture crop(const Picture& picture, int x, int y, int width, int height) {
    return makePicture(width, height,
                       [&](int cx, int cy, uint8_t* c) { std::copy_n(picture.at(x + cx, y + cy), 4, c); });
}

Picture sideBySide(const std::vector<Picture>& pictures) {
    Picture canvas;
    for (const Picture& p : pictures) {
        canvas.width += p.width;
        canvas.height = std::max(canvas.height, p.height);
    }
    canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    int left = 0;
    for (const Picture& p : pictures) {
        for (int y = 0; y < p.height; ++y) {
            std::copy_n(p.at(0, y), static_cast<size_t>(p.width) * 4, canvas.at(left, y));
        }
        left += p.width;
    }
    return canvas;
}

Picture gradientPicture(int width, int height) {
    return makePicture(width, height, [&](int x, int y, uint8_t* c) {
        const double u = (x + 0.5) / width;
        const double v = (y + 0.5) / height;
        c[0] = static_cast<uint8_t>(std::lround(20.0 + 215.0 * u));
        c[1] = static_cast<uint8_t>(std::lround(20.0 + 215.0 * v));
        c[2] = static_cast<uint8_t>(std::lround(128.0 + 90.0 * std::sin(6.2831853 * (u + 0.5 * v))));
        c[3] = 255;
    });
}

void HostInput::create(const Picture& picture, uint32_t hardwareWidth, uint32_t hardwareHeight) {
    ASSERT_TRUE(texture.create(hardwareWidth, hardwareHeight));
    upload(picture);
}

void HostInput::upload(const Picture& picture) {
    texture.upload(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height),
                   picture.rgba.data());
    frame = {texture.id(), static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height),
             texture.hardwareWidth(), texture.hardwareHeight()};
}

void HostTest::SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    if (loadedModule()) {
        return;
    }
    host::setPluginLogSink([](const char* line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.emplace_back(line);
    });
    auto module = std::make_unique<host::PluginModule>();
    std::string error;
    ASSERT_TRUE(module->load(QORFX_DATAMOSH_MODULE, error)) << error;
    loadedModule() = std::move(module);
}

void HostTest::TearDown() {
    std::lock_guard<std::mutex> lock(logMutex);
    for (const std::string& line : logLines) {
        ADD_FAILURE() << "plug-in logged: " << line;
    }
    logLines.clear();
}

const host::PluginModule& HostTest::module() {
    return *loadedModule();
}

uint32_t HostTest::parameterIndex(const char* name) {
    const int index = module().findParameter(name);
    EXPECT_GE(index, 0) << "no parameter \"" << name << "\"";
    return static_cast<uint32_t>(index < 0 ? 0 : index);
}

void HostTest::expectHostStateAfter(const std::string& call, GLuint hostFbo) {
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR))
        << "GL error 0x" << std::hex << error << " after " << call;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint draw = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(static_cast<GLuint>(draw), hostFbo) << "draw framebuffer after " << call;
    EXPECT_EQ(static_cast<GLuint>(read), hostFbo) << "read framebuffer after " << call;
    for (const std::string& deviation : host::glStateDeviations()) {
        ADD_FAILURE() << deviation << " after " << call;
    }
}

void HostTest::renderFrame(host::PluginInstance& instance, const HostInput& input,
                           const host::HostFramebuffer& output, const std::string& label) {
    bindHost(output);
    EXPECT_TRUE(instance.process(input.frame, output.fbo())) << label << " failed";
    expectHostStateAfter(label, output.fbo());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(viewport[0] == 0 && viewport[1] == 0 && viewport[2] == static_cast<GLint>(output.width()) &&
                viewport[3] == static_cast<GLint>(output.height()))
        << "viewport after " << label << " is " << viewport[0] << ", " << viewport[1] << ", " << viewport[2]
        << ", " << viewport[3];
}

Picture readPicture(const host::HostFramebuffer& output) {
    Picture p;
    p.width = static_cast<int>(output.width());
    p.height = static_cast<int>(output.height());
    p.rgba = output.read();
    return p;
}

std::string differencesFromLive(const Picture& actual, const Picture& expected, float maxDarkening) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return "sizes differ";
    }
    std::string out;
    int reported = 0;
    int bad = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* a = actual.at(x, y);
            const uint8_t* e = expected.at(x, y);
            bool ok = std::abs(a[3] - e[3]) <= 1;
            for (int c = 0; c < 3; ++c) {
                ok = ok && a[c] <= e[c] + 1 && a[c] + 1 >= std::floor(e[c] * (1.0f - maxDarkening));
            }
            if (!ok) {
                ++bad;
                if (reported++ < 4) {
                    out += "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]) +
                           " " + std::to_string(a[3]) + ", input " + std::to_string(e[0]) + " " +
                           std::to_string(e[1]) + " " + std::to_string(e[2]) + " " + std::to_string(e[3]) +
                           "; ";
                }
            }
        }
    }
    return bad == 0 ? "" : std::to_string(bad) + " pixels differ: " + out;
}

size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator replaces malloc's arenas; freed blocks in its quarantine do not count.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace qorfx::test
