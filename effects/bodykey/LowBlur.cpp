#include "effects/bodykey/LowBlur.h"

#include "effects/bodykey/LowBlurShaders.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <algorithm>
#include <string>

namespace fx {

namespace {

constexpr int32_t kMinSide = 16;
// Radius 4 makes one tap step one texel.
constexpr float kStepPerRadius = 0.25f;

bool buildPass(ShaderProgram& program, const char* body, const char* label) {
    const std::string fragment = assemblePassSource(body);
    return program.build(fullScreenVertexSource, fragment.c_str(), label);
}

void drawBlurPass(ShaderProgram& program, GLuint vao, const RenderTarget& to, const RenderTarget& from,
                  GLuint hostFbo, float dirX, float dirY) {
    to.bindForDraw(hostFbo);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.texture.id);
    program.set("uSrc", 0);
    program.set("uDir", dirX, dirY);
    drawFullScreenTriangle(vao);
}

} // namespace

bool LowBlur::initGL() {
    if (!ensureVertexArray(vao) || !buildPass(downProgram, lowblurDownPassSource, "lowblur-down")) {
        return false;
    }
    return buildPass(blurProgram, lowblurBlurPassSource, "lowblur-blur");
}

GLuint LowBlur::run(const FrameContext& ctx, int32_t divisor, float radius, int32_t iterations) {
    divisor = std::max(divisor, 1);
    const int32_t w = std::max(kMinSide, ctx.width / divisor);
    const int32_t h = std::max(kMinSide, ctx.height / divisor);
    targetA.ensure(w, h, GL_RGBA16F, true, false);
    targetB.ensure(w, h, GL_RGBA16F, true, false);

    // down: luma, mask, alpha into A
    glDisable(GL_BLEND);
    targetA.bindForDraw(ctx.hostFbo);
    glViewport(0, 0, w, h);
    glUseProgram(downProgram.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
    downProgram.set("uIn", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ctx.maskTexture);
    downProgram.set("uMask", 1);
    downProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    downProgram.set("uStep", 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    drawFullScreenTriangle(vao);

    // blur: A -> B along x, B -> A along y; A holds the result after each iteration
    glUseProgram(blurProgram.id());
    const float stepX = radius * kStepPerRadius / static_cast<float>(w);
    const float stepY = radius * kStepPerRadius / static_cast<float>(h);
    for (int32_t i = 0; i < iterations; ++i) {
        drawBlurPass(blurProgram, vao, targetB, targetA, ctx.hostFbo, stepX, 0.0f);
        drawBlurPass(blurProgram, vao, targetA, targetB, ctx.hostFbo, 0.0f, stepY);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
    glViewport(0, 0, ctx.width, ctx.height);
    return targetA.texture.id;
}

void LowBlur::releaseGL() {
    downProgram.release();
    blurProgram.release();
    releaseVertexArray(vao);
    targetA.release();
    targetB.release();
}

} // namespace fx
