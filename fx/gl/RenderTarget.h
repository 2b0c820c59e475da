#pragma once

#include "fx/gl/GlTexture.h"

namespace fx {

// A framebuffer with one colour texture. When fbo is non-zero the texture is attached and the
// framebuffer was complete at creation. Release is explicit, safe in any state.
struct RenderTarget {
    GLuint fbo = 0;
    GlTexture texture;

    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;

    // New target, cleared to transparent black; logs and releases itself when incomplete.
    bool create(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat);
    // Keeps the target and its contents when size and format match; filter and wrap are not compared.
    bool ensure(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat);
    void release();
    // Binds fbo, or the host framebuffer when this target has none (its pass result is then lost).
    void bindForDraw(GLuint hostFbo) const;
};

} // namespace fx
