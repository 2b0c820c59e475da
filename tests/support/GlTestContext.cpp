#include "tests/support/GlTestContext.h"

#include "platform/GlEntryPoints.h"
#include "platform/HeadlessGlContext.h"

#include <string>

#if defined(__SANITIZE_THREAD__)
// Mesa's software rasteriser is not instrumented: its threads synchronise in ways ThreadSanitizer
// cannot see (a fence's mutex destroyed after a rasteriser thread used it), so what its library
// calls is left out. Our own accesses are still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\ncalled_from_lib:libgallium\n";
}
#endif

namespace qorfx::test {

namespace {

platform::HeadlessGlContext& sharedContext() {
    static platform::HeadlessGlContext context;
    return context;
}

} // namespace

void GlTest::SetUpTestSuite() {
    auto& context = sharedContext();
    if (context.isValid()) {
        return;
    }
    std::string error;
    ASSERT_TRUE(context.create(4, 1, error)) << error;
    ASSERT_TRUE(platform::loadGlEntryPoints(error)) << error;
}

void GlTest::SetUp() {
    ASSERT_TRUE(sharedContext().isValid());
    sharedContext().makeCurrent();
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::vector<Rgba8> readPixelsRgba8(GLuint fbo, int width, int height) {
    std::vector<Rgba8> pixels(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

std::vector<float> readPixelsFloat(GLuint fbo, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

GLuint makeTextureRgba8(int width, int height, const std::vector<Rgba8>& pixels) {
    return makeTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                       pixels.empty() ? nullptr : pixels.data());
}

GLuint makeTexture(int width, int height, GLenum internalFormat, GLenum format, GLenum type,
                   const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void deleteTexture(GLuint texture) {
    if (texture != 0) {
        glDeleteTextures(1, &texture);
    }
}

TestTarget makeTestTarget(int width, int height, GLenum internalFormat) {
    TestTarget target;
    target.width = width;
    target.height = height;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA,
                 internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void deleteTestTarget(TestTarget& target) {
    if (target.fbo != 0) {
        glDeleteFramebuffers(1, &target.fbo);
    }
    deleteTexture(target.texture);
    target = TestTarget{};
}

} // namespace qorfx::test
