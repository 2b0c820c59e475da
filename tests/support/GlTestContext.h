// A real OpenGL 4.1 core context for tests (EGL on Mesa's llvmpipe, no display server), created
// once per test binary, plus small helpers to make textures and read pixels back.
#pragma once

#include "fx/gl/Gl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qorfx::test {

// Fixture base: the context is current and GL entry points are loaded before each test; the GL
// error queue is empty at the start of each test.
class GlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

struct Rgba8 {
    uint8_t r, g, b, a;
    bool operator==(const Rgba8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Reads the colour attachment of `fbo` (bottom row first), as RGBA8 or as RGBA floats.
std::vector<Rgba8> readPixelsRgba8(GLuint fbo, int width, int height);
std::vector<float> readPixelsFloat(GLuint fbo, int width, int height);

// A texture made by the test (not by the code under test), RGBA8, nearest, clamp; bottom row first.
GLuint makeTextureRgba8(int width, int height, const std::vector<Rgba8>& pixels);
// The same for any layout: nearest, clamped, rows packed tightly.
GLuint makeTexture(int width, int height, GLenum internalFormat, GLenum format, GLenum type,
                   const void* pixels);
void deleteTexture(GLuint texture);

// A test-owned framebuffer with an RGBA32F or RGBA8 colour texture.
struct TestTarget {
    GLuint fbo = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};
TestTarget makeTestTarget(int width, int height, GLenum internalFormat = GL_RGBA32F);
void deleteTestTarget(TestTarget& target);

} // namespace qorfx::test
