#include "fx/gl/GlState.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/gl/VertexArray.h"

#include "tests/support/GlTestContext.h"

#include <ostream>
#include <vector>

namespace {

using qorfx::test::GlTest;

constexpr int kUnitsReset = 8;

GLint integer(GLenum name) {
    GLint value = -12345;
    glGetIntegerv(name, &value);
    return value;
}

// Everything a pass might leave behind, set to non-default values.
struct DirtyState {
    std::vector<GLuint> textures;
    GLuint buffers[3] = {};
    GLuint vao = 0;
    fx::ShaderProgram program;
    qorfx::test::TestTarget framebuffer;

    void apply() {
        // Before the unpack buffer is bound, or the texture upload would read from it.
        framebuffer = qorfx::test::makeTestTarget(4, 4);
        textures.resize(kUnitsReset);
        glGenTextures(kUnitsReset, textures.data());
        for (int unit = 0; unit < kUnitsReset; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
        }
        glActiveTexture(GL_TEXTURE5);

        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[1]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[2]);

        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        ASSERT_TRUE(program.build("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                                  "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
                                  "dirty"));
        glUseProgram(program.id());

        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE);
        glEnable(GL_SCISSOR_TEST);
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);

        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.fbo);
        glViewport(1, 2, 3, 4);
    }

    void remove() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        qorfx::test::deleteTestTarget(framebuffer);
        program.release();
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(3, buffers);
        glDeleteTextures(kUnitsReset, textures.data());
    }
};

struct StateCheck {
    const char* what;
    GLenum query;
    GLint expect; // kCallerState: the value set by the caller, untouched
};

constexpr GLint kCallerState = -1;

std::ostream& operator<<(std::ostream& os, const StateCheck& c) {
    return os << c.what;
}

const StateCheck kStateChecks[] = {
    {"current program", GL_CURRENT_PROGRAM, 0},
    {"vertex array", GL_VERTEX_ARRAY_BINDING, 0},
    {"array buffer", GL_ARRAY_BUFFER_BINDING, 0},
    {"pixel pack buffer", GL_PIXEL_PACK_BUFFER_BINDING, 0},
    {"pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING, 0},
    {"active texture unit", GL_ACTIVE_TEXTURE, GL_TEXTURE0},
    {"blend enabled", GL_BLEND, GL_FALSE},
    {"blend equation rgb", GL_BLEND_EQUATION_RGB, GL_FUNC_ADD},
    {"blend equation alpha", GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD},
    {"blend src rgb", GL_BLEND_SRC_RGB, GL_ONE},
    {"blend src alpha", GL_BLEND_SRC_ALPHA, GL_ONE},
    {"blend dst rgb", GL_BLEND_DST_RGB, GL_ZERO},
    {"blend dst alpha", GL_BLEND_DST_ALPHA, GL_ZERO},
    {"scissor test", GL_SCISSOR_TEST, GL_FALSE},
    {"framebuffer", GL_FRAMEBUFFER_BINDING, kCallerState},
};

TEST_F(GlTest, RestoreGlStateResetsWhatPassesChange) {
    DirtyState dirty;
    dirty.apply();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    fx::restoreGlState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (const StateCheck& c : kStateChecks) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const GLint expect = c.expect == kCallerState ? static_cast<GLint>(dirty.framebuffer.fbo) : c.expect;
        EXPECT_EQ(integer(c.query), expect);
    }

    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mask[i], GL_TRUE) << "colour mask channel " << i;
    }

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_EQ(viewport[3], 4);

    for (int unit = 0; unit < kUnitsReset; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "texture unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);

    // Nothing was deleted: the caller's objects are still there.
    EXPECT_TRUE(glIsTexture(dirty.textures[0]));
    EXPECT_TRUE(glIsProgram(dirty.program.id()));
    dirty.remove();
}

// --- drainGlErrors ----------------------------------------------------------------------------------

struct DrainCase {
    const char* what;
    void (*raise)();
};

std::ostream& operator<<(std::ostream& os, const DrainCase& c) {
    return os << c.what;
}

const DrainCase kDrainCases[] = {
    {"no error", [] {}},
    {"invalid enum", [] { glEnable(GL_TEXTURE_2D); }},
    {"invalid value", [] { glGenTextures(-1, nullptr); }},
    {"invalid operation", [] { glUniform1f(0, 1.0f); }},
    {"several kinds",
     [] {
         glEnable(GL_TEXTURE_2D);
         glUniform1f(0, 1.0f);
         glBindBuffer(GL_ARRAY_BUFFER, 0xFFFFFFu); // never generated
         glGenTextures(-1, nullptr);
     }},
};

TEST_F(GlTest, DrainGlErrorsEmptiesTheErrorQueue) {
    for (const DrainCase& c : kDrainCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        glUseProgram(0);
        c.raise();
        EXPECT_EQ(fx::drainGlErrors(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// --- vertex array ---------------------------------------------------------------------------------------

TEST_F(GlTest, VertexArrayIsMadeOnceAndReleasedOnce) {
    GLuint vao = 0;
    ASSERT_TRUE(fx::ensureVertexArray(vao));
    ASSERT_NE(vao, 0u);
    const GLuint first = vao;
    glBindVertexArray(vao); // a name becomes a vertex array object once bound
    glBindVertexArray(0);
    EXPECT_TRUE(glIsVertexArray(first));

    EXPECT_TRUE(fx::ensureVertexArray(vao));
    EXPECT_EQ(vao, first);

    fx::releaseVertexArray(vao);
    EXPECT_EQ(vao, 0u);
    EXPECT_FALSE(glIsVertexArray(first));
    fx::releaseVertexArray(vao);
    EXPECT_EQ(vao, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, FullScreenTriangleDrawLeavesNoVertexArrayBound) {
    const char vertex[] = "#version 410 core\nvoid main() {\n"
                          "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                          "    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);\n}\n";
    const char fragment[] =
        "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.25, 1.0); }\n";
    fx::ShaderProgram program;
    ASSERT_TRUE(program.build(vertex, fragment, "triangle"));
    GLuint vao = 0;
    ASSERT_TRUE(fx::ensureVertexArray(vao));
    qorfx::test::TestTarget target = qorfx::test::makeTestTarget(5, 3, GL_RGBA8);

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, 5, 3);
    glUseProgram(program.id());
    fx::drawFullScreenTriangle(vao);
    glUseProgram(0);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Every pixel of the viewport is covered.
    const qorfx::test::Rgba8 expect{255, 128, 64, 255};
    const std::vector<qorfx::test::Rgba8> pixels = qorfx::test::readPixelsRgba8(target.fbo, 5, 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_TRUE(pixels[i] == expect)
            << "pixel " << i << ": " << int(pixels[i].r) << " " << int(pixels[i].g) << " " << int(pixels[i].b)
            << " " << int(pixels[i].a);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    qorfx::test::deleteTestTarget(target);
    fx::releaseVertexArray(vao);
    program.release();
}

} // namespace
