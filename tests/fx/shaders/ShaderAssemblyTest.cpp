/*
 * Checks the assembled shader sources first as text, then by drawing with one. The text tests
 * compare whole strings, the order of declarations and the newlines at the ends of the pieces, and
 * need no GL fixture. The drawing test builds a pass that outputs its own coordinates and reads
 * them back at several viewport sizes, which shows both that the triangle covers the viewport and
 * that vUV is right.
 */
#include "fx/shaders/ShaderAssembly.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderLibrary.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using qorfx::test::GlTest;

// --- joining ------------------------------------------------------------------------------------------

struct JoinCase {
    const char* what;
    std::string assembled;
    std::vector<std::string> expectPieces; // the whole text, piece by piece
};

// Puts vUV in red and green and 1 in alpha, so a drawn pixel tells where it is and that it was
// drawn.
const char kPassBody[] =
    "\nin vec2 vUV;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(vUV, 0.0, 1.0); }\n";
const char kEffectBody[] = "\nvec4 effect(vec2 uv) { return srcPM(uv.yx); }\n";

// An empty body must add nothing, not even a newline, so its rows simply leave that piece out.
std::vector<JoinCase> joinCases() {
    return {
        {"pass, empty body", fx::assemblePassSource(""), {fx::glslVersionLine, fx::fxLibrarySource}},
        {"pass", fx::assemblePassSource(kPassBody), {fx::glslVersionLine, fx::fxLibrarySource, kPassBody}},
        {"effect",
         fx::assembleEffectSource(kEffectBody),
         {fx::glslVersionLine, fx::fxLibrarySource, fx::effectHeaderSource, kEffectBody,
          fx::effectMainSource}},
        {"effect, empty body",
         fx::assembleEffectSource(""),
         {fx::glslVersionLine, fx::fxLibrarySource, fx::effectHeaderSource, fx::effectMainSource}},
    };
}

TEST(ShaderAssembly, JoinsItsPiecesInOrderWithNothingBetween) {
    for (const JoinCase& c : joinCases()) {
        SCOPED_TRACE(c.what);
        std::string expect;
        for (const std::string& piece : c.expectPieces) {
            expect += piece;
        }
        EXPECT_EQ(c.assembled, expect);
    }
}

// GLSL needs a function declared before it is called, so the order matters as well as the content.
// Each find gives the first match. A missing body would give npos, the largest size_t, and fail
// the last check.
TEST(ShaderAssembly, EffectTextHasTheLibraryBeforeTheInputAndOutput) {
    const std::string text = fx::assembleEffectSource(kEffectBody);
    const size_t library = text.find("float fxHash12(");
    const size_t in = text.find("in vec2 vUV;");
    const size_t out = text.find("out vec4 fragColor;");
    const size_t main = text.find("void main()");
    ASSERT_NE(library, std::string::npos);
    ASSERT_NE(in, std::string::npos);
    ASSERT_NE(out, std::string::npos);
    EXPECT_LT(library, in);
    EXPECT_LT(in, out);
    EXPECT_LT(text.find(kEffectBody), main);
}

struct PieceCase {
    const char* name;
    const char* text;
};

// The version line is left out, being the one piece that must hold the directive the others may
// not.
const PieceCase kPieces[] = {
    {"fxLibrarySource", fx::fxLibrarySource},
    {"effectHeaderSource", fx::effectHeaderSource},
    {"effectMainSource", fx::effectMainSource},
};

TEST(ShaderAssembly, PiecesStartAndEndOnTheirOwnLines) {
    const std::string version = fx::glslVersionLine;
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.back(), '\n');
    // rfind from position 0 can match only at the start, so this checks that the vertex source
    // begins with the version line.
    EXPECT_EQ(std::string(fx::fullScreenVertexSource).rfind(version, 0), 0u);
    for (const PieceCase& p : kPieces) {
        SCOPED_TRACE(p.name);
        const std::string text = p.text;
        // At least two characters, so that the first and last newline are not the same one. As
        // joining adds nothing, these newlines keep one piece's last line apart from the next
        // one's first.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.front(), '\n');
        EXPECT_EQ(text.back(), '\n');
        // The version must be the first line of the joined shader, so no piece may carry one.
        EXPECT_EQ(text.find("#version"), std::string::npos);
    }
}

// --- the full-screen triangle ----------------------------------------------------------------------

struct CoverCase {
    int width, height;
};

const CoverCase kCoverCases[] = {{1, 1}, {2, 2}, {7, 5}, {64, 3}, {3, 33}};

TEST_F(GlTest, FullScreenTriangleCoversTheViewportWithUvZeroToOne) {
    fx::ShaderProgram program;
    ASSERT_TRUE(
        program.build(fx::fullScreenVertexSource, fx::assemblePassSource(kPassBody).c_str(), "cover"));
    GLuint vao = 0;
    ASSERT_TRUE(fx::ensureVertexArray(vao));
    for (const CoverCase& c : kCoverCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        qorfx::test::TestTarget target = qorfx::test::makeTestTarget(c.width, c.height);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        // The pass writes alpha 1, so a pixel the triangle missed keeps the clear colour and fails
        // the alpha check below.
        glClearColor(-1.0f, -1.0f, -1.0f, -1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, c.width, c.height);
        glUseProgram(program.id());
        fx::drawFullScreenTriangle(vao);
        glUseProgram(0);

        const std::vector<float> pixels = qorfx::test::readPixelsFloat(target.fbo, c.width, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Rows are tightly packed, four floats a pixel. At 7x5, pixel (2, 1) starts at
                // float (1 * 7 + 2) * 4 = 36 and should hold 2.5 / 7 and 1.5 / 5 = 0.3.
                const float* p = &pixels[(static_cast<size_t>(y) * c.width + x) * 4];
                // Pixel centres, bottom row first; interpolation costs a few ulps.
                EXPECT_NEAR(p[0], (x + 0.5f) / c.width, 1e-6f) << "pixel " << x << "," << y;
                EXPECT_NEAR(p[1], (y + 0.5f) / c.height, 1e-6f) << "pixel " << x << "," << y;
                EXPECT_EQ(p[3], 1.0f) << "pixel " << x << "," << y << " not drawn";
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        qorfx::test::deleteTestTarget(target);
    }
    // One vertex array and one program serve all sizes, so they are released only after the loop.
    fx::releaseVertexArray(vao);
    program.release();
}

} // namespace
