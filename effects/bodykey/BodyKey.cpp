#include "effects/bodykey/BodyKey.h"

#include "effects/bodykey/BodyKeyParams.h"
#include "effects/bodykey/BodyKeyShaders.h"
#include "effects/bodykey/GlowShape.h"
#include "fx/subject/Subject.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {

namespace {

constexpr GLint kBlurUnit = 2;
// "Person" comes after the effect's own values and "Mix", as the adapter adds them.
constexpr int kPersonValue = kBodyKeyParamCount + 1;

float param(const FrameContext& ctx, int index) {
    return ctx.params != nullptr ? ctx.params[index] : 0.0f;
}

int outputOf(const FrameContext& ctx) {
    return static_cast<int>(std::lround(param(ctx, kOutputParam)));
}

// Full saturation and value at `hue` 0..1.
std::array<float, 3> hueColour(float hue) {
    std::array<float, 3> rgb{};
    const float offsets[3] = {0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    for (int c = 0; c < 3; ++c) {
        const float k = std::fmod(hue + offsets[c], 1.0f) * 6.0f;
        rgb[static_cast<size_t>(c)] = std::clamp(std::abs(k - 3.0f) - 1.0f, 0.0f, 1.0f);
    }
    return rgb;
}

} // namespace

BodyKey::BodyKey() : PassEffect(bodyKeyEffectSource) {}

std::unique_ptr<Effect> createBodyKey() {
    return std::make_unique<BodyKey>();
}

// Every output is made of the person mask.
bool BodyKey::wantsSubject(const float* params) {
    return params != nullptr;
}

bool BodyKey::initPasses() {
    return lowBlur.initGL();
}

void BodyKey::releasePasses() {
    lowBlur.releaseGL();
    blurTexture = 0;
}

void BodyKey::prePasses(const FrameContext& ctx) {
    blurTexture = 0;
    const int output = outputOf(ctx);
    if (output == kOutputMatte || (param(ctx, kGlowParam) <= 0.0f && output != kOutputSilhouette)) {
        return;
    }
    const GlowBlur blur = glowBlurFor(param(ctx, kGlowSizeParam), ctx.width, ctx.height);
    blurTexture = lowBlur.run(ctx, blur.divisor, blur.radius, blur.iterations);
}

void BodyKey::bindExtra(const FrameContext& ctx, ShaderProgram& program) {
    // without a blur this frame the mask stands in, so the sampler is never left incomplete
    glActiveTexture(GL_TEXTURE0 + kBlurUnit);
    glBindTexture(GL_TEXTURE_2D, blurTexture != 0 ? blurTexture : ctx.maskTexture);
    program.set("uBlur", kBlurUnit);
    const std::array<float, 3> colour = hueColour(param(ctx, kGlowHueParam));
    const float pulse = beatPulse(ctx.barPhase, param(ctx, kBeatPulseParam));
    const float glow[4] = {colour[0], colour[1], colour[2],
                           blurTexture != 0 ? param(ctx, kGlowParam) * pulse : 0.0f};
    program.set("uGlow", glow);
    program.set("uOutput", static_cast<float>(outputOf(ctx)));
    const auto mode = static_cast<int32_t>(std::lround(param(ctx, kPersonValue)));
    const bool alphaIsMask = mode == kPersonInputAlpha ||
                             (mode == kPersonAuto && ctx.subject != nullptr && ctx.subject->alphaSubject);
    program.set("uAlphaIsMask", alphaIsMask ? 1.0f : 0.0f);
}

} // namespace fx
