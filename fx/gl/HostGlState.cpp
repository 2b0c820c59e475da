#include "fx/gl/HostGlState.h"

namespace fx {

namespace {

GLint intState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

} // namespace

HostGlState takeHostGlState() {
    HostGlState host;
    host.packBuffer = intState(GL_PIXEL_PACK_BUFFER_BINDING);
    host.unpackBuffer = intState(GL_PIXEL_UNPACK_BUFFER_BINDING);
    host.packAlignment = intState(GL_PACK_ALIGNMENT);
    host.unpackAlignment = intState(GL_UNPACK_ALIGNMENT);
    host.packRowLength = intState(GL_PACK_ROW_LENGTH);
    host.unpackRowLength = intState(GL_UNPACK_ROW_LENGTH);
    host.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    host.framebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    host.blend = glIsEnabled(GL_BLEND);
    host.blendEquationRgb = intState(GL_BLEND_EQUATION_RGB);
    host.blendEquationAlpha = intState(GL_BLEND_EQUATION_ALPHA);
    host.blendSrcRgb = intState(GL_BLEND_SRC_RGB);
    host.blendDstRgb = intState(GL_BLEND_DST_RGB);
    host.blendSrcAlpha = intState(GL_BLEND_SRC_ALPHA);
    host.blendDstAlpha = intState(GL_BLEND_DST_ALPHA);

    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_BLEND);
    return host;
}

void giveBackHostGlState(const HostGlState& host) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(host.packBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(host.unpackBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, host.packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, host.unpackAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, host.packRowLength);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, host.unpackRowLength);
    setEnabled(GL_SCISSOR_TEST, host.scissorTest);
    setEnabled(GL_FRAMEBUFFER_SRGB, host.framebufferSrgb);
    setEnabled(GL_BLEND, host.blend);
    glBlendEquationSeparate(static_cast<GLenum>(host.blendEquationRgb),
                            static_cast<GLenum>(host.blendEquationAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(host.blendSrcRgb), static_cast<GLenum>(host.blendDstRgb),
                        static_cast<GLenum>(host.blendSrcAlpha), static_cast<GLenum>(host.blendDstAlpha));
}

} // namespace fx
