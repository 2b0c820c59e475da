#pragma once

#include "fx/gl/Gl.h"

#include <cstdint>

namespace fx {

// An owned GL_TEXTURE_2D with one mip level. 0 means empty. Never released by the destructor:
// the owner calls release() on the GL thread. Move-only, so a GL name has exactly one owner.
struct GlTexture {
    GLuint id = 0;
    int32_t width = 0;
    int32_t height = 0;
    GLenum format = 0; // sized internal format as created

    GlTexture() = default;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;

    // (Re)creates the texture; width and height below 1 become 1. A pixel format or type of 0 is
    // derived from the internal format. True when GL reported no error.
    bool create(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat,
                const void* pixels = nullptr, GLenum pixelFormat = 0, GLenum pixelType = 0);
    void release();
};

} // namespace fx
