#include "fx/gl/GlTexture.h"

#include "fx/gl/GlState.h"

#include <algorithm>

namespace fx {

namespace {

struct UploadLayout {
    GLenum format;
    GLenum type;
};

// The client-side layout that matches a sized internal format, for uploads of tightly packed data.
UploadLayout uploadLayoutFor(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_R8:
        return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RG8:
        return {GL_RG, GL_UNSIGNED_BYTE};
    case GL_R16F:
        return {GL_RED, GL_HALF_FLOAT};
    case GL_R32F:
        return {GL_RED, GL_FLOAT};
    case GL_RG16F:
        return {GL_RG, GL_HALF_FLOAT};
    case GL_RGBA16F:
        return {GL_RGBA, GL_HALF_FLOAT};
    default:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

} // namespace

GlTexture::GlTexture(GlTexture&& other) noexcept
    : id(other.id), width(other.width), height(other.height), format(other.format) {
    other.id = 0;
    other.width = 0;
    other.height = 0;
    other.format = 0;
}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    if (this != &other) {
        // The old name is not deleted here (no GL outside explicit release); owners release first.
        id = other.id;
        width = other.width;
        height = other.height;
        format = other.format;
        other.id = 0;
        other.width = 0;
        other.height = 0;
        other.format = 0;
    }
    return *this;
}

bool GlTexture::create(int32_t w, int32_t h, GLenum internalFormat, bool linear, bool repeat,
                       const void* pixels, GLenum pixelFormat, GLenum pixelType) {
    release();
    w = std::max(w, 1);
    h = std::max(h, 1);

    UploadLayout layout = uploadLayoutFor(internalFormat);
    if (pixelFormat != 0) {
        layout.format = pixelFormat;
    }
    if (pixelType != 0) {
        layout.type = pixelType;
    }

    // Only errors raised below decide the result.
    drainGlErrors();

    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows of any width (one-channel masks included) are tightly packed.
    beginTightUnpack();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, layout.format, layout.type,
                 pixels);
    endTightUnpack();

    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Recorded even on failure: the name is kept until the next create or release.
    width = w;
    height = h;
    format = internalFormat;
    return glGetError() == GL_NO_ERROR;
}

void GlTexture::release() {
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
    id = 0;
    width = 0;
    height = 0;
    format = 0;
}

} // namespace fx
