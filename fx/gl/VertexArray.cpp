#include "fx/gl/VertexArray.h"

namespace fx {

bool ensureVertexArray(GLuint& vao) {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
    }
    return vao != 0;
}

void releaseVertexArray(GLuint& vao) {
    if (vao != 0) {
        glDeleteVertexArrays(1, &vao);
    }
    vao = 0;
}

void drawFullScreenTriangle(GLuint vao) {
    // No attributes: the vertex shader derives the corners from gl_VertexID.
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace fx
