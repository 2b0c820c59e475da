/*
 * Puts fx::RenderTarget, a framebuffer with one colour texture, through create(), ensure(),
 * bindForDraw(), release() and moves, and judges it by the bindings, names and pixels that result.
 * fillTarget() paints a known colour and maxDistanceFrom() measures how far the pixels are from
 * one, which is how a kept target is told from a rebuilt and cleared one. Failure is provoked in
 * two ways: a format that cannot be rendered to, which logs a message, and an oversized texture,
 * which does not. Targets are released explicitly because the destructor leaves the GL names
 * alive.
 */
#include "fx/gl/RenderTarget.h"

#include "tests/support/GlTestContext.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qorfx::test::GlTest;
using qorfx::test::LogCapture;

// The arguments of create() and ensure(), in the order those calls take them.
struct Request {
    int32_t width, height;
    GLenum format;
    bool linear, repeat;
};

// Returns to std::dec after the format because an EnsureCase prints two requests to one stream,
// and the second size would otherwise come out in hex.
std::ostream& operator<<(std::ostream& os, const Request& r) {
    return os << r.width << "x" << r.height << " fmt 0x" << std::hex << r.format << std::dec
              << (r.linear ? " linear" : " nearest") << (r.repeat ? " repeat" : " clamp");
}

// Not colour-renderable in a core context, so a framebuffer with it attached is incomplete.
constexpr GLenum kUnrenderableFormat = GL_RGB9_E5;

// GL_FRAMEBUFFER_BINDING reports the draw binding. The read binding is a separate query, which the
// bindForDraw test makes itself.
GLint framebufferBinding() {
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

// Leaves two things behind: framebuffer 0 bound, and the given colour as GL's clear colour. The
// creation test depends on the second, since a create() that cleared without setting its own
// colour would then produce visible pixels.
void fillTarget(const fx::RenderTarget& target, float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Largest distance of any channel of any texel from (r, g, b, a).
float maxDistanceFrom(const fx::RenderTarget& target, float r, float g, float b, float a) {
    // The size comes from the target's own fields, so a target whose request was clamped is read
    // at the size it really has.
    const std::vector<float> pixels =
        qorfx::test::readPixelsFloat(target.fbo, target.texture.width, target.texture.height);
    const float expect[4] = {r, g, b, a};
    float worst = 0.0f;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The floats run RGBA, RGBA and so on, so i % 4 picks the channel to compare with. A
        // channel stored as 64/255 and compared with 0.25 adds a distance of about 0.001.
        worst = std::max(worst, std::abs(pixels[i] - expect[i % 4]));
    }
    return worst;
}

// --- creation ------------------------------------------------------------------------------------

const Request kCreateCases[] = {
    {1, 1, GL_RGBA8, false, false},   {7, 5, GL_RGBA8, true, false},     {16, 9, GL_RGBA16F, true, true},
    {3, 33, GL_RGBA32F, false, true}, {64, 1, GL_RGBA16F, false, false},
};

// Fresh GL storage has undefined contents, so reading back black shows that create() clears the
// target. The rows mix three formats with sizes from 1x1 to 64x1 and 3x33.
TEST_F(GlTest, NewRenderTargetReadsBackTransparentBlack) {
    for (const Request& r : kCreateCases) {
        SCOPED_TRACE(::testing::PrintToString(r));
        // Fill a target, free it, and create one of the same size: the driver may hand back the
        // same memory. A leftover clear colour must not leak into the new target either.
        fx::RenderTarget target;
        ASSERT_TRUE(target.create(r.width, r.height, r.format, r.linear, r.repeat));
        fillTarget(target, 0.3f, 0.6f, 0.9f, 1.0f);
        target.release();
        ASSERT_TRUE(target.create(r.width, r.height, r.format, r.linear, r.repeat));
        EXPECT_NE(target.fbo, 0u);
        EXPECT_EQ(target.texture.width, r.width);
        EXPECT_EQ(target.texture.height, r.height);
        EXPECT_EQ(target.texture.format, r.format);
        // An exact comparison works because 0 has an exact representation in all the formats of
        // the table.
        EXPECT_EQ(maxDistanceFrom(target, 0, 0, 0, 0), 0.0f);
        float clear[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // create() is expected to leave the clear colour at zero and not to restore the caller's.
        // The colour from fillTarget() would sum to 2.8 and untouched sentinels to -4, so neither
        // can pass for 0.
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
        target.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GlTest, RenderTargetCreationKeepsTheCallersFramebufferBound) {
    // The outer framebuffer is a real one because a create() that simply ended by binding 0 would
    // go unnoticed if 0 had been bound before.
    qorfx::test::TestTarget outer = qorfx::test::makeTestTarget(2, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, outer.fbo);
    fx::RenderTarget target;
    ASSERT_TRUE(target.create(4, 4, GL_RGBA8, false, false));
    EXPECT_EQ(framebufferBinding(), static_cast<GLint>(outer.fbo));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.release();
    qorfx::test::deleteTestTarget(outer);
}

// --- sizes -------------------------------------------------------------------------------------------

struct SizeCase {
    // The requested size, then the size expected from the target's texture and from GL. The
    // unnamed namespace keeps this type separate from a SizeCase in another test file.
    int32_t width, height;
    int32_t expectWidth, expectHeight;
};

// A row prints as "request 5x0 -> 5x1".
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << "request " << c.width << "x" << c.height << " -> " << c.expectWidth << "x" << c.expectHeight;
}

// Zero and negative values appear in one dimension and in both, to show that each is raised to 1
// by itself. 6x2 is valid and stays as it is.
const SizeCase kSizeCases[] = {{0, 0, 1, 1}, {-3, 4, 1, 4}, {5, 0, 5, 1}, {-1, -1, 1, 1}, {6, 2, 6, 2}};

TEST_F(GlTest, RenderTargetEnsureClampsEachDimensionToOneTexel) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // A new target for each row means ensure() has nothing to keep and must build, so the size
        // checked is the one from this request.
        fx::RenderTarget target;
        ASSERT_TRUE(target.ensure(c.width, c.height, GL_RGBA8, false, false));
        EXPECT_EQ(target.texture.width, c.expectWidth);
        EXPECT_EQ(target.texture.height, c.expectHeight);
        GLint width = 0, height = 0;
        // Asks GL as well, because the fields alone would not show what size was allocated.
        glBindTexture(GL_TEXTURE_2D, target.texture.id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
        target.release();
    }
}

// --- ensure: kept or rebuilt ------------------------------------------------------------------------

struct EnsureCase {
    const char* what;
    // Two requests made one after the other on the same target.
    Request first, second;
    // True if the second ensure() must leave the pixels painted after the first one untouched.
    bool expectKept;
};

std::ostream& operator<<(std::ostream& os, const EnsureCase& c) {
    return os << c.what << ": " << c.first << " then " << c.second
              << (c.expectKept ? " -> kept" : " -> rebuilt");
}

// A different filter or wrap keeps the target, while a different width, height or format rebuilds
// it. The 0x-2 row shows that the request is clamped before it is compared: it becomes 1x1, equals
// the existing size and is kept. Going from 8x4 to 4x8 leaves the area the same, so width and
// height must be compared separately.
const EnsureCase kEnsureCases[] = {
    {"same request", {8, 4, GL_RGBA8, true, false}, {8, 4, GL_RGBA8, true, false}, true},
    {"filter only", {8, 4, GL_RGBA8, true, false}, {8, 4, GL_RGBA8, false, false}, true},
    {"wrap only", {8, 4, GL_RGBA8, false, false}, {8, 4, GL_RGBA8, false, true}, true},
    {"filter and wrap", {8, 4, GL_RGBA16F, false, true}, {8, 4, GL_RGBA16F, true, false}, true},
    {"zero size on a 1x1 target", {1, 1, GL_RGBA8, false, false}, {0, -2, GL_RGBA8, false, false}, true},
    {"width", {8, 4, GL_RGBA8, true, false}, {9, 4, GL_RGBA8, true, false}, false},
    {"height", {8, 4, GL_RGBA8, true, false}, {8, 3, GL_RGBA8, true, false}, false},
    {"format", {8, 4, GL_RGBA8, true, false}, {8, 4, GL_RGBA16F, true, false}, false},
    {"size and filter", {8, 4, GL_RGBA8, true, false}, {4, 8, GL_RGBA8, false, false}, false},
};

// Tells kept from rebuilt by pixels instead of GL names, since a rebuilt target may be given the
// same names again. If the painted colour survives, the target was kept; if it reads black, it was
// rebuilt and cleared.
TEST_F(GlTest, RenderTargetEnsureRebuildsOnlyOnSizeOrFormatChange) {
    for (const EnsureCase& c : kEnsureCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        fx::RenderTarget target;
        ASSERT_TRUE(
            target.ensure(c.first.width, c.first.height, c.first.format, c.first.linear, c.first.repeat));
        fillTarget(target, 0.25f, 0.5f, 0.75f, 1.0f);

        ASSERT_TRUE(target.ensure(c.second.width, c.second.height, c.second.format, c.second.linear,
                                  c.second.repeat));
        // Applies the same clamp to the expectation: a requested height of -2 must be stored as 1.
        EXPECT_EQ(target.texture.width, std::max(c.second.width, 1));
        EXPECT_EQ(target.texture.height, std::max(c.second.height, 1));
        EXPECT_EQ(target.texture.format, c.second.format);
        if (c.expectKept) {
            // RGBA8 cannot hold these colours exactly: 0.25 is stored as 64/255, about 0.251.
            // Rounding costs at most about half a step, so one full step of 1/255 is enough room.
            EXPECT_LE(maxDistanceFrom(target, 0.25f, 0.5f, 0.75f, 1.0f), 1.0f / 255.0f);
        } else {
            EXPECT_EQ(maxDistanceFrom(target, 0, 0, 0, 0), 0.0f);
        }
        target.release();
    }
}

// --- failure --------------------------------------------------------------------------------------

TEST_F(GlTest, IncompleteRenderTargetLogsReleasesItselfAndRetriesOnEnsure) {
    // Set up before the first failing call, so the message counts below cover both attempts.
    LogCapture log;
    qorfx::test::TestTarget outer = qorfx::test::makeTestTarget(2, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, outer.fbo);

    fx::RenderTarget target;
    // The texture step succeeds and the framebuffer check is what fails, as the logged message
    // shows. create() then has to give the texture back too and rebind the caller's framebuffer.
    EXPECT_FALSE(target.create(3, 2, kUnrenderableFormat, false, false));
    EXPECT_EQ(target.fbo, 0u);
    // This differs from a bare fx::GlTexture, which keeps its name after a failed create() until
    // it is released.
    EXPECT_EQ(target.texture.id, 0u);
    EXPECT_EQ(target.texture.width, 0);
    EXPECT_EQ(target.texture.format, 0u);
    EXPECT_EQ(framebufferBinding(), static_cast<GLint>(outer.fbo));
    // Must stop the test on a mismatch, because the first message is read next.
    ASSERT_EQ(log.messages().size(), 1u);
    const std::string& message = log.messages()[0];
    char expectTail[64];
    // Gives " (3x2 fmt 0x8c3d)": the requested size, then the format in lower-case hex.
    std::snprintf(expectTail, sizeof expectTail, " (3x2 fmt 0x%x)", kUnrenderableFormat);
    // Searching with rfind from position 0 can match only at the start, so this is a prefix test.
    // The status code between prefix and tail is not compared.
    EXPECT_EQ(message.rfind("fbo incomplete 0x", 0), 0u) << message;
    EXPECT_NE(message.find(expectTail), std::string::npos) << message;

    // A failed target is tried again, and fails again, on every ensure.
    EXPECT_FALSE(target.ensure(3, 2, kUnrenderableFormat, false, false));
    EXPECT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(target.fbo, 0u);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    qorfx::test::deleteTestTarget(outer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, RenderTargetWhoseTextureFailsHasNoFramebufferAndNoMessage) {
    LogCapture log;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    fx::RenderTarget target;
    // The width is one over GL's limit, so the texture fails before there is a framebuffer to
    // check, and the "fbo incomplete" message must not appear.
    EXPECT_FALSE(target.create(maxSize + 1, 2, GL_RGBA8, false, false));
    EXPECT_EQ(target.fbo, 0u);
    EXPECT_TRUE(log.messages().empty());
    // A failed texture can still hold its GL name, so the id is checked for 0 only after this
    // call.
    target.release();
    EXPECT_EQ(target.texture.id, 0u);
}

// --- bindForDraw ------------------------------------------------------------------------------------

enum class TargetState { Empty, Failed, Complete };

struct BindCase {
    const char* what;
    // How the target is prepared before bindForDraw(): left untouched, put through a failing
    // create(), or created properly.
    TargetState state;
    // True if the target's own framebuffer must end up bound, false if the one passed as an
    // argument must.
    bool expectOwnFramebuffer;
};

std::ostream& operator<<(std::ostream& os, const BindCase& c) {
    return os << c.what;
}

const BindCase kBindCases[] = {
    {"empty target", TargetState::Empty, false},
    {"target whose creation failed", TargetState::Failed, false},
    {"complete target", TargetState::Complete, true},
};

TEST_F(GlTest, BindForDrawFallsBackToTheHostFramebuffer) {
    LogCapture log; // the failed creation's message goes here
    qorfx::test::TestTarget host = qorfx::test::makeTestTarget(2, 2);
    qorfx::test::TestTarget other = qorfx::test::makeTestTarget(2, 2);
    for (const BindCase& c : kBindCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        fx::RenderTarget target;
        if (c.state == TargetState::Failed) {
            ASSERT_FALSE(target.create(2, 2, kUnrenderableFormat, false, false));
        } else if (c.state == TargetState::Complete) {
            ASSERT_TRUE(target.create(2, 2, GL_RGBA8, false, false));
        }
        // Starts from a third framebuffer, so a bindForDraw() that did nothing would leave a
        // binding that matches neither the host nor the target.
        glBindFramebuffer(GL_FRAMEBUFFER, other.fbo);
        target.bindForDraw(host.fbo);
        const GLint expect = static_cast<GLint>(c.expectOwnFramebuffer ? target.fbo : host.fbo);
        GLint draw = -1, read = -1;
        // Draw and read bindings are separate GL state. Binding just the draw side would leave the
        // read side on other.fbo.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        EXPECT_EQ(draw, expect);
        EXPECT_EQ(read, expect);
        // Unbinds first, so the target and the helper framebuffers are not deleted while bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
    }
    qorfx::test::deleteTestTarget(other);
    qorfx::test::deleteTestTarget(host);
}

// --- release and ownership ---------------------------------------------------------------------------

TEST_F(GlTest, RenderTargetReleaseIsIdempotentInEveryState) {
    LogCapture log;
    for (TargetState state : {TargetState::Empty, TargetState::Failed, TargetState::Complete}) {
        // The state is traced as a number: 0 for Empty, 1 for Failed, 2 for Complete.
        SCOPED_TRACE(static_cast<int>(state));
        fx::RenderTarget target;
        if (state == TargetState::Failed) {
            target.create(2, 2, kUnrenderableFormat, false, false);
        } else if (state == TargetState::Complete) {
            ASSERT_TRUE(target.create(2, 2, GL_RGBA8, false, false));
        }
        // Saved because release() zeroes the fields. In the Empty and Failed states both are
        // already 0, and the != 0 tests further down then skip the GL query.
        const GLuint fbo = target.fbo;
        const GLuint texture = target.texture.id;
        // The second round releases a target that is already empty, which must change nothing and
        // raise no GL error.
        for (int round = 0; round < 2; ++round) {
            target.release();
            EXPECT_EQ(target.fbo, 0u);
            EXPECT_EQ(target.texture.id, 0u);
            EXPECT_EQ(target.texture.width, 0);
            EXPECT_EQ(target.texture.height, 0);
            EXPECT_EQ(target.texture.format, 0u);
        }
        EXPECT_FALSE(fbo != 0 && glIsFramebuffer(fbo));
        EXPECT_FALSE(texture != 0 && glIsTexture(texture));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GlTest, RenderTargetDestructorLeavesTheGlNamesAlone) {
    // Copies of the names outlive the target, so the test can show that both objects still exist
    // after its destructor and then delete them itself.
    GLuint fbo = 0, texture = 0;
    {
        fx::RenderTarget target;
        ASSERT_TRUE(target.create(2, 2, GL_RGBA8, false, false));
        fbo = target.fbo;
        texture = target.texture.id;
    }
    EXPECT_TRUE(glIsFramebuffer(fbo));
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

// The framebuffer and its texture must travel together through both the move constructor and move
// assignment. Each source is read after its move on purpose, to show that it no longer holds
// either name.
TEST_F(GlTest, RenderTargetMovesHandOverOwnershipAndEmptyTheSource) {
    fx::RenderTarget source;
    ASSERT_TRUE(source.create(3, 2, GL_RGBA8, false, false));
    const GLuint fbo = source.fbo;
    const GLuint texture = source.texture.id;

    fx::RenderTarget constructed(std::move(source));
    EXPECT_EQ(source.fbo, 0u);
    EXPECT_EQ(source.texture.id, 0u);
    EXPECT_EQ(constructed.fbo, fbo);
    EXPECT_EQ(constructed.texture.id, texture);
    EXPECT_EQ(constructed.texture.width, 3);

    fx::RenderTarget assigned;
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.fbo, 0u);
    EXPECT_EQ(constructed.texture.id, 0u);
    EXPECT_EQ(assigned.fbo, fbo);
    EXPECT_EQ(assigned.texture.id, texture);

    // If an emptied source still held a name, these calls would delete objects that now belong to
    // assigned, and the two checks after them would fail.
    source.release();
    constructed.release();
    EXPECT_TRUE(glIsFramebuffer(fbo));
    EXPECT_TRUE(glIsTexture(texture));
    assigned.release();
}

} // namespace
