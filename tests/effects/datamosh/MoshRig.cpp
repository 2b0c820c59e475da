#include "tests/effects/datamosh/MoshRig.h"

#include "fx/core/LogChannel.h"
#include "fx/effect/EffectDescriptor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qorfx::test {

namespace {

std::vector<std::string>& logged() {
    static std::vector<std::string> list;
    return list;
}

void receiveLog(char* message) {
    logged().emplace_back(message);
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Rgba8& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

Picture flatPicture(int width, int height, Rgba8 colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, colour);
    return p;
}

Picture analysisPicture(int analysisWidth, int analysisHeight,
                        const std::function<uint8_t(int, int)>& level) {
    Picture p = flatPicture(analysisWidth * 2, analysisHeight * 2, Rgba8{0, 0, 0, 255});
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t v = level(x / 2, y / 2);
            p.at(x, y) = Rgba8{v, v, v, 255};
        }
    }
    return p;
}

uint8_t noiseLevel(uint32_t seed, int x, int y) {
    uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<uint8_t>(16 + h % 224);
}

Params defaultParams() {
    Params p{};
    for (int i = 0; i < fx::effectDescriptor.paramCount && i < kMixParam; ++i) {
        p[static_cast<size_t>(i)] = fx::effectDescriptor.paramSpecs[i].defaultValue;
    }
    p[kMixParam] = 1.0f;
    return p;
}

bool MoshRig::init() {
    fx::flushLog();
    fx::setLogSink(&receiveLog);
    logged().clear();
    const bool ok = effect.initGL();
    fx::setLogSink(nullptr);
    if (!ok) {
        std::string reasons;
        for (const std::string& m : logged()) {
            reasons += m + "\n";
        }
        ADD_FAILURE() << "Datamosh initGL failed:\n" << reasons;
    }
    return ok;
}

void MoshRig::render(const Picture& input, double time, float barPhase) {
    render(input, input.width, input.height, 1.0f, 1.0f, time, barPhase);
}

void MoshRig::render(const Picture& input, int outputWidth, int outputHeight, float texMaxX, float texMaxY,
                     double time, float barPhase) {
    if (host.width != outputWidth || host.height != outputHeight) {
        deleteTestTarget(host);
        host = makeTestTarget(outputWidth, outputHeight, GL_RGBA8);
    }
    const GLuint texture = makeTextureRgba8(input.width, input.height, input.pixels);

    fx::FrameContext ctx;
    ctx.width = outputWidth;
    ctx.height = outputHeight;
    ctx.time = time;
    ctx.deltaTime = 1.0 / 60.0;
    ctx.frame = frame++;
    ctx.barPhase = barPhase;
    ctx.inputTexture = texture;
    ctx.texMax[0] = texMaxX;
    ctx.texMax[1] = texMaxY;
    ctx.subject = &subject;
    ctx.hostFbo = host.fbo;
    ctx.params = params.data();
    ctx.mix = params[kMixParam];

    glBindFramebuffer(GL_FRAMEBUFFER, host.fbo);
    glViewport(0, 0, outputWidth, outputHeight);
    effect.render(ctx);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after frame " << ctx.frame;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteTexture(texture);
}

void MoshRig::release() {
    effect.releaseGL();
    deleteTestTarget(host);
}

fx::DatamoshSizes MoshRig::sizes() const {
    return fx::computeDatamoshSizes(host.width, host.height, params[fx::kBlockSizeParam]);
}

std::vector<Rgba8> MoshRig::output() const {
    return readPixelsRgba8(host.fbo, host.width, host.height);
}

Picture MoshRig::moshPicture() const {
    const fx::RenderTarget& target = effect.mosh[effect.moshIndex];
    Picture p;
    p.width = target.texture.width;
    p.height = target.texture.height;
    p.pixels = readPixelsRgba8(target.fbo, p.width, p.height);
    return p;
}

std::vector<uint8_t> MoshRig::analysisLevels() const {
    // after a frame the index names the picture just drawn
    const fx::RenderTarget& target = effect.luma[effect.lumaIndex];
    const std::vector<Rgba8> pixels =
        readPixelsRgba8(target.fbo, target.texture.width, target.texture.height);
    std::vector<uint8_t> levels;
    levels.reserve(pixels.size());
    for (const Rgba8& p : pixels) {
        levels.push_back(p.r);
    }
    return levels;
}

std::vector<float> MoshRig::motionField() const {
    return readPixelsFloat(effect.motion.fbo, effect.motion.texture.width, effect.motion.texture.height);
}

std::string caseName(const char* name) {
    std::string out;
    bool upper = true;
    for (const char* c = name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

bool allStatic(const std::vector<float>& field) {
    for (size_t i = 0; i < field.size(); i += 4) {
        if (field[i] != 0.0f || field[i + 1] != 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace qorfx::test
