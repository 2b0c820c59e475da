#include "fx/gl/RenderTarget.h"

#include "fx/core/LogChannel.h"

#include <algorithm>
#include <utility>

namespace fx {

RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : fbo(other.fbo), texture(std::move(other.texture)) {
    other.fbo = 0;
}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        fbo = other.fbo;
        texture = std::move(other.texture);
        other.fbo = 0;
    }
    return *this;
}

bool RenderTarget::create(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat) {
    release();
    if (!texture.create(w, h, internalFormat, linear, repeat)) {
        return false;
    }

    glGenFramebuffers(1, &fbo);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // A new target starts transparent black, not with whatever the driver left in it.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return true;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    fx::log("fbo incomplete 0x%x (%dx%d fmt 0x%x)", status, texture.width, texture.height, internalFormat);
    release();
    return false;
}

bool RenderTarget::ensure(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (fbo != 0 && texture.id != 0 && texture.width == w && texture.height == h &&
        texture.format == internalFormat) {
        return true;
    }
    return create(w, h, internalFormat, linear, repeat);
}

void RenderTarget::release() {
    if (fbo != 0) {
        glDeleteFramebuffers(1, &fbo);
    }
    fbo = 0;
    texture.release();
}

void RenderTarget::bindForDraw(GLuint hostFbo) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo != 0 ? fbo : hostFbo);
}

} // namespace fx
