// Pictures to the texels a host hands plug-ins and back, through a real GL texture: the picture's
// top row lands at GL's top (the last row), colour is premultiplied on the way in and divided out on
// the way back, so that an opaque picture comes back byte for byte.
#include "tools/host-tool/media/PictureTexels.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace qorfx::test {

namespace {

struct TexelCase {
    int width;
    int height;
    const char* alpha; // "opaque", "clear" or "mixed"
};

std::ostream& operator<<(std::ostream& os, const TexelCase& c) {
    return os << c.width << "x" << c.height << " " << c.alpha;
}

uint8_t alphaAt(const TexelCase& c, int x, int y) {
    const std::string kind = c.alpha;
    if (kind == "opaque") {
        return 255;
    }
    if (kind == "clear") {
        return 0;
    }
    return static_cast<uint8_t>((x * 97 + y * 31) % 256);
}

hosttool::Picture picture(const TexelCase& c) {
    hosttool::Picture p;
    p.resize(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            uint8_t* px = p.row(y) + static_cast<size_t>(x) * 4;
            px[0] = static_cast<uint8_t>(x * 23 + 5);
            px[1] = static_cast<uint8_t>(y * 41 + 7);
            px[2] = static_cast<uint8_t>(255 - x * 3 - y * 5);
            px[3] = alphaAt(c, x, y);
        }
    }
    return p;
}

// The texels as a host uploads them into a texture and as GL reads them back, bottom row first.
host::PixelsRgba8 throughTexture(const host::PixelsRgba8& texels, int width, int height) {
    TestTarget target = makeTestTarget(width, height, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<Rgba8> read = readPixelsRgba8(target.fbo, width, height);
    deleteTestTarget(target);
    host::PixelsRgba8 bytes(read.size() * 4);
    for (size_t i = 0; i < read.size(); ++i) {
        bytes[i * 4] = read[i].r;
        bytes[i * 4 + 1] = read[i].g;
        bytes[i * 4 + 2] = read[i].b;
        bytes[i * 4 + 3] = read[i].a;
    }
    return bytes;
}

std::string pixelText(const uint8_t* p) {
    char text[40];
    std::snprintf(text, sizeof text, "%d %d %d %d", p[0], p[1], p[2], p[3]);
    return text;
}

class PictureTexels : public GlTest, public ::testing::WithParamInterface<TexelCase> {};

TEST_P(PictureTexels, TopRowAtGlTopAndBackAsItWas) {
    const TexelCase c = GetParam();
    const hosttool::Picture in = picture(c);
    host::PixelsRgba8 texels;
    hosttool::premultiplyAndFlip(in, texels);
    const host::PixelsRgba8 read = throughTexture(texels, c.width, c.height);
    ASSERT_EQ(read, texels) << "the texture changed the texels";
    hosttool::Picture out;
    hosttool::unpremultiplyAndFlip(read, c.width, c.height, out);
    ASSERT_EQ(out.rgba.size(), in.rgba.size());

    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const uint8_t* p = in.row(y) + static_cast<size_t>(x) * 4;
            const uint8_t* q = out.row(y) + static_cast<size_t>(x) * 4;
            // GL's row 0 is the bottom: the picture's row y is GL's row height - 1 - y.
            const uint8_t* t = read.data() + (static_cast<size_t>(c.height - 1 - y) * c.width + x) * 4;
            const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                      ") from the top: in " + pixelText(p) + ", texel " + pixelText(t) +
                                      ", back " + pixelText(q);
            const unsigned a = p[3];
            ASSERT_EQ(t[3], a) << where;
            ASSERT_EQ(q[3], a) << where;
            for (int k = 0; k < 3; ++k) {
                // premultiplied and rounded to the nearest level
                ASSERT_LE(std::abs(int(t[k]) * 255 - int(p[k]) * int(a)), 127) << where;
                if (a == 255) {
                    ASSERT_EQ(q[k], p[k]) << where;
                } else if (a == 0) {
                    ASSERT_EQ(q[k], 0) << where << ": colour under full transparency is black";
                } else {
                    // Back within what the premultiplied byte can tell apart.
                    ASSERT_LE(std::abs(int(q[k]) - int(p[k])), int(255 / (2 * a)) + 1) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTexels,
                         ::testing::Values(TexelCase{1, 1, "opaque"}, TexelCase{3, 2, "opaque"},
                                           TexelCase{17, 9, "opaque"}, TexelCase{5, 7, "clear"},
                                           TexelCase{64, 36, "mixed"}, TexelCase{13, 3, "mixed"}));

} // namespace

} // namespace qorfx::test
