/*
 * Checks fx::GlTexture by asking GL what a texture really holds after create(): its size, format,
 * filter, wrap and texels, and whether its name is still alive. The table tests build a fresh
 * texture for each row, compare the wrapper's fields or GL's answers with the row, and then call
 * release(). That call is needed because the destructor does not delete the GL name, which the
 * ownership tests at the end pin down. Moves hand the name to the new owner and leave the source
 * empty.
 */
#include "fx/gl/GlTexture.h"
#include "fx/gl/GlState.h"

#include "tests/support/GlTestContext.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using qorfx::test::GlTest;

// GL's own record of level 0, kept apart from the width, height and format that fx::GlTexture
// stores about itself. The members are GLint because glGetTexLevelParameteriv writes that type.
struct TextureSize {
    GLuint id;
    GLint width;
    GLint height;
    GLint internalFormat;
};

// Asks GL rather than the wrapper, so a clamped size that reached only the wrapper's fields, or
// only the allocation, shows up as a mismatch. The sizes start at 0, which no row expects, so a
// query that writes nothing fails as well. Texture binding 0 is left behind, whatever was bound
// before.
TextureSize queryLevel0(GLuint id) {
    TextureSize size{id, 0, 0, 0};
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &size.internalFormat);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

// Reads level 0 through a test framebuffer as RGBA floats (missing channels read as 0, alpha as 1).
std::vector<float> readTexture(GLuint id, int width, int height) {
    // The texture becomes colour attachment 0 of a temporary framebuffer because readPixelsFloat
    // takes a framebuffer name, not a texture.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a vector.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<float> pixels = qorfx::test::readPixelsFloat(fbo, width, height);
    // Deleting the framebuffer only drops the attachment. The texture lives on and still belongs
    // to the caller.
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// --- sizes -------------------------------------------------------------------------------------

struct SizeCase {
    // The size passed to create(), then the size that both the wrapper and GL must report.
    int32_t width, height;
    int32_t expectWidth, expectHeight;
};

// PrintToString finds this operator, so a failure names its row, for example "request -5x3 ->
// 1x3".
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << "request " << c.width << "x" << c.height << " -> " << c.expectWidth << "x" << c.expectHeight;
}

// Each dimension is clamped on its own: -5x3 becomes 1x3, not 1x1. The smallest int32_t is written
// as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied. The last
// two rows are valid sizes and must come through unchanged.
const SizeCase kSizeCases[] = {
    {0, 0, 1, 1}, {-5, 3, 1, 3}, {4, -1, 4, 1}, {0, 7, 1, 7}, {-2147483647 - 1, 0, 1, 1},
    {7, 5, 7, 5}, {1, 1, 1, 1},
};

TEST_F(GlTest, TextureCreateClampsEachDimensionToOneTexel) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        fx::GlTexture texture;
        // No pixels are passed, so the contents are not checked here, just size and format.
        ASSERT_TRUE(texture.create(c.width, c.height, GL_RGBA8, false, false));
        EXPECT_EQ(texture.width, c.expectWidth);
        EXPECT_EQ(texture.height, c.expectHeight);
        EXPECT_EQ(texture.format, static_cast<GLenum>(GL_RGBA8));
        const TextureSize actual = queryLevel0(texture.id);
        EXPECT_EQ(actual.width, c.expectWidth);
        EXPECT_EQ(actual.height, c.expectHeight);
        EXPECT_EQ(actual.internalFormat, GL_RGBA8);
        // The wrapper goes out of scope without freeing anything, so each row would leak a texture
        // without this.
        texture.release();
    }
}

// --- sampling parameters -------------------------------------------------------------------------

struct SamplingCase {
    // The two switches passed to create(). One expected filter serves both minification and
    // magnification, and one expected wrap serves both S and T.
    bool linear, repeat;
    GLint expectFilter, expectWrap;
};

// A row prints as "linear 1 repeat 0 -> filter 0x2601 wrap 0x812f", the hex form in which GL
// headers list these enums.
std::ostream& operator<<(std::ostream& os, const SamplingCase& c) {
    return os << "linear " << c.linear << " repeat " << c.repeat << " -> filter 0x" << std::hex
              << c.expectFilter << " wrap 0x" << c.expectWrap;
}

// The four combinations together show that neither switch affects the other's setting.
const SamplingCase kSamplingCases[] = {
    {false, false, GL_NEAREST, GL_CLAMP_TO_EDGE},
    {true, false, GL_LINEAR, GL_CLAMP_TO_EDGE},
    {false, true, GL_NEAREST, GL_REPEAT},
    {true, true, GL_LINEAR, GL_REPEAT},
};

// GL's default minification filter uses mipmaps, and a 3x2 texture with level 0 alone is
// incomplete under it and cannot be sampled properly. The minification filter must therefore be
// plain GL_NEAREST or GL_LINEAR, the same as the magnification filter.
TEST_F(GlTest, TextureCreateSetsFilterAndWrapWithoutMipmaps) {
    for (const SamplingCase& c : kSamplingCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        fx::GlTexture texture;
        ASSERT_TRUE(texture.create(3, 2, GL_RGBA8, c.linear, c.repeat));
        GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(minFilter, c.expectFilter);
        EXPECT_EQ(magFilter, c.expectFilter);
        EXPECT_EQ(wrapS, c.expectWrap);
        EXPECT_EQ(wrapT, c.expectWrap);
        texture.release();
    }
}

// --- uploads ---------------------------------------------------------------------------------------

struct UploadCase {
    const char* what;
    GLenum internalFormat;
    GLenum pixelFormat, pixelType; // 0 = derived from the internal format
    int width, height;
    std::vector<uint8_t> bytes;    // tightly packed, bottom row first
    std::vector<float> expectRgba; // per texel, as read back
    // Zero where floats are stored exactly. Normalised bytes get 1e-6, enough for rounding in
    // k/255 but far below the step of about 0.0039 between two byte values.
    float tolerance;
};

// Switches back to std::dec before the size, which would otherwise print in hex.
std::ostream& operator<<(std::ostream& os, const UploadCase& c) {
    return os << c.what << " (fmt 0x" << std::hex << c.internalFormat << " pixel 0x" << c.pixelFormat << "/0x"
              << c.pixelType << std::dec << ", " << c.width << "x" << c.height << ")";
}

// Copies the raw memory of the values, so multi-byte types come out in host byte order, as GL
// reads client data by default. Three floats give 12 bytes.
template <typename T> std::vector<uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// Half floats of small exact values: 0, 0.5, 1, 2, 0.25.
constexpr uint16_t kHalf0 = 0x0000, kHalfHalf = 0x3800, kHalf1 = 0x3C00, kHalf2 = 0x4000,
                   kHalfQuarter = 0x3400;

// Rows with 0 for format and type rely on the layout derived from the internal format. The later
// rows give one or both, and the part left at 0 is still derived. Read-back has four floats per
// texel, so the 3x2 r8 row lists 24.
std::vector<UploadCase> uploadCases() {
    // Scales a byte to its normalised value: 51 reads back as 51/255 = 0.2. In the red/green row
    // the 9s are green values, which GL_R8 has no channel for, so they vanish and green reads as
    // 0.
    const float b = 1.0f / 255.0f;
    // Widths of 3 make rows of 3, 6 or 12 bytes: not 4-byte aligned unless unpack alignment is 1.
    return {
        {"r8, derived layout",
         GL_R8,
         0,
         0,
         3,
         2,
         {0, 51, 102, 153, 204, 255},
         {0, 0, 0, 1, 51 * b, 0, 0, 1, 102 * b, 0, 0, 1, 153 * b, 0, 0, 1, 204 * b, 0, 0, 1, 1, 0, 0, 1},
         1e-6f},
        {"rg8, derived layout",
         GL_RG8,
         0,
         0,
         3,
         1,
         {10, 20, 30, 40, 50, 60},
         {10 * b, 20 * b, 0, 1, 30 * b, 40 * b, 0, 1, 50 * b, 60 * b, 0, 1},
         1e-6f},
        {"rgba8, derived layout",
         GL_RGBA8,
         0,
         0,
         1,
         2,
         {255, 0, 51, 102, 1, 2, 3, 4},
         {1, 0, 51 * b, 102 * b, 1 * b, 2 * b, 3 * b, 4 * b},
         1e-6f},
        {"r32f, derived layout",
         GL_R32F,
         0,
         0,
         3,
         1,
         bytesOf<float>({-1.5f, 0.25f, 1000.0f}),
         {-1.5f, 0, 0, 1, 0.25f, 0, 0, 1, 1000.0f, 0, 0, 1},
         0.0f},
        {"r16f, derived layout",
         GL_R16F,
         0,
         0,
         3,
         1,
         bytesOf<uint16_t>({kHalfHalf, kHalf2, kHalfQuarter}),
         {0.5f, 0, 0, 1, 2.0f, 0, 0, 1, 0.25f, 0, 0, 1},
         0.0f},
        {"rg16f, derived layout",
         GL_RG16F,
         0,
         0,
         1,
         1,
         bytesOf<uint16_t>({kHalf1, kHalfHalf}),
         {1, 0.5f, 0, 1},
         0.0f},
        {"rgba16f, derived layout",
         GL_RGBA16F,
         0,
         0,
         1,
         1,
         bytesOf<uint16_t>({kHalf2, kHalf0, kHalfQuarter, kHalf1}),
         {2, 0, 0.25f, 1},
         0.0f},
        {"rgba16f from floats (type given)",
         GL_RGBA16F,
         0,
         GL_FLOAT,
         1,
         1,
         bytesOf<float>({0.5f, 0.25f, 2.0f, 1.0f}),
         {0.5f, 0.25f, 2.0f, 1.0f},
         0.0f},
        {"rgba32f from floats (format and type given)",
         GL_RGBA32F,
         GL_RGBA,
         GL_FLOAT,
         1,
         1,
         bytesOf<float>({0.1f, -7.0f, 3.5f, 0.75f}),
         {0.1f, -7.0f, 3.5f, 0.75f},
         0.0f},
        {"r8 from a red/green layout (format given)",
         GL_R8,
         GL_RG,
         0,
         3,
         1,
         {255, 9, 0, 9, 51, 9},
         {1, 0, 0, 1, 0, 0, 0, 1, 51 * b, 0, 0, 1},
         1e-6f},
    };
}

TEST_F(GlTest, TextureCreateUploadsTightlyPackedRows) {
    for (const UploadCase& c : uploadCases()) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // An unsuitable alignment set on purpose. With 8, GL would start the second 3-byte row of
        // the r8 case at byte 8, past the 6 bytes supplied, so create() has to set its own
        // alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        fx::GlTexture texture;
        ASSERT_TRUE(texture.create(c.width, c.height, c.internalFormat, false, false, c.bytes.data(),
                                   c.pixelFormat, c.pixelType));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        // The expected value is 4, GL's initial setting, not the 8 set above: create() resets the
        // alignment instead of restoring the caller's.
        EXPECT_EQ(alignment, 4);
        const std::vector<float> pixels = readTexture(texture.id, c.width, c.height);
        // Must stop the test on a mismatch, because the loop indexes both vectors with one
        // counter.
        ASSERT_EQ(pixels.size(), c.expectRgba.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_NEAR(pixels[i], c.expectRgba[i], c.tolerance) << "texel " << i / 4 << " channel " << i % 4;
        }
        texture.release();
    }
}

TEST_F(GlTest, TextureCreateLeavesNoTextureBound) {
    fx::GlTexture texture;
    ASSERT_TRUE(texture.create(2, 2, GL_RGBA8, true, false));
    // -1 is no texture name, so a query that writes nothing cannot pass as 0.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    texture.release();
}

// The stale error must neither turn a good create() into a failure nor still be queued afterwards,
// so create() has to consume it.
TEST_F(GlTest, TextureCreateIgnoresErrorsRaisedBeforeIt) {
    glEnable(GL_TEXTURE_2D); // not a core-profile capability: GL_INVALID_ENUM
    fx::GlTexture texture;
    EXPECT_TRUE(texture.create(2, 2, GL_RGBA8, false, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture.release();
}

TEST_F(GlTest, TextureCreateFailureKeepsNameAndSizeUntilRelease) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    fx::GlTexture texture;
    // One texel over the limit makes GL reject the allocation. The wrapper still holds a name and
    // the requested size, so the caller must release it or call create() again.
    EXPECT_FALSE(texture.create(maxSize + 1, 1, GL_RGBA8, false, false));
    EXPECT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, maxSize + 1);
    EXPECT_EQ(texture.height, 1);
    EXPECT_EQ(texture.format, static_cast<GLenum>(GL_RGBA8));

    const GLuint failedName = texture.id;
    ASSERT_TRUE(texture.create(1, 1, GL_RGBA8, false, false));
    // GL may hand out a freed name again, so finding failedName alive is wrong only when it is not
    // the texture's current name.
    EXPECT_FALSE(glIsTexture(failedName) && failedName != texture.id);
    texture.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, TextureCreateReplacesTheOldTexture) {
    fx::GlTexture texture;
    ASSERT_TRUE(texture.create(4, 4, GL_RGBA8, false, false));
    const GLuint first = texture.id;
    // Size and format both change, and the first texture has to be freed on the way.
    ASSERT_TRUE(texture.create(2, 3, GL_R8, false, false));
    EXPECT_FALSE(glIsTexture(first) && first != texture.id);
    EXPECT_EQ(queryLevel0(texture.id).internalFormat, GL_R8);
    texture.release();
}

// --- ownership -------------------------------------------------------------------------------------

TEST_F(GlTest, TextureDestructorLeavesTheGlNameAlone) {
    // Kept outside the scope so the texture can be queried, and then deleted by hand, once its
    // wrapper is gone.
    GLuint name = 0;
    {
        fx::GlTexture texture;
        ASSERT_TRUE(texture.create(2, 2, GL_RGBA8, false, false));
        name = texture.id;
    }
    EXPECT_TRUE(glIsTexture(name));
    glDeleteTextures(1, &name);
}

TEST_F(GlTest, TextureMovesHandOverOwnershipAndEmptyTheSource) {
    fx::GlTexture source;
    ASSERT_TRUE(source.create(3, 2, GL_RG8, false, false));
    const GLuint name = source.id;

    fx::GlTexture constructed(std::move(source));
    // Reading the source after the move is intended: a moved-from texture is specified here as
    // zero in all four fields.
    EXPECT_EQ(source.id, 0u);
    EXPECT_EQ(source.width, 0);
    EXPECT_EQ(source.height, 0);
    EXPECT_EQ(source.format, 0u);
    EXPECT_EQ(constructed.id, name);
    EXPECT_EQ(constructed.width, 3);
    EXPECT_EQ(constructed.height, 2);
    EXPECT_EQ(constructed.format, static_cast<GLenum>(GL_RG8));

    fx::GlTexture assigned;
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.id, 0u);
    EXPECT_EQ(constructed.format, 0u);
    EXPECT_EQ(assigned.id, name);

    // Releasing the emptied sources must not touch the moved name.
    source.release();
    constructed.release();
    EXPECT_TRUE(glIsTexture(name));
    assigned.release();
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
