#include "fx/gl/GlState.h"

namespace fx {

namespace {

constexpr int kTextureUnitsReset = 8;
constexpr int kMaxErrorReads = 16;

} // namespace

void restoreGlState() {
    glUseProgram(0);
    glBindVertexArray(0);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);

    // Downwards, so the loop itself ends on unit 0; it is made active explicitly all the same.
    for (int unit = kTextureUnitsReset - 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);

    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void beginTightUnpack() {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void endTightUnpack() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void beginTightPack(GLuint buffer) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void endTightPack() {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

GLenum drainGlErrors() {
    // Bounded: a lost context can report errors forever.
    GLenum error = GL_NO_ERROR;
    for (int i = 0; i < kMaxErrorReads; ++i) {
        error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
    }
    return error;
}

} // namespace fx
