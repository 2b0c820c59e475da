#include "effects/datamosh/Datamosh.h"

#include "effects/datamosh/DatamoshParams.h"
#include "effects/datamosh/DatamoshShaders.h"
#include "effects/datamosh/KeyframeClock.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <string>

namespace fx {

namespace {

float param(const FrameContext& ctx, int index) {
    return ctx.params != nullptr ? ctx.params[index] : 0.0f;
}

void bindTexture(GLenum unit, GLuint texture) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

bool buildPass(ShaderProgram& program, const char* body, const char* label) {
    const std::string fragment = assemblePassSource(body);
    return program.build(fullScreenVertexSource, fragment.c_str(), label);
}

// The contents are lost when the target has to be (re)built.
bool needsRebuild(const RenderTarget& target, int32_t width, int32_t height, GLenum format) {
    return target.fbo == 0 || target.texture.id == 0 || target.texture.width != width ||
           target.texture.height != height || target.texture.format != format;
}

} // namespace

Datamosh::Datamosh() : PassEffect(datamoshEffectBody()) {}

Datamosh::Datamosh(const char* body) : PassEffect(body) {}

std::unique_ptr<Effect> createDatamosh() {
    return std::make_unique<Datamosh>();
}

void Datamosh::reset() {
    lumaReset = true;
    moshReset = true;
}

bool Datamosh::initPasses() {
    return buildPass(lumaProgram, moshLumaPassSource, "mosh-luma") &&
           buildPass(motionProgram, moshMotionPassSource, "mosh-motion") &&
           buildPass(updateProgram, moshUpdatePassSource, "mosh-update");
}

void Datamosh::releasePasses() {
    lumaProgram.release();
    motionProgram.release();
    updateProgram.release();
    for (RenderTarget& target : luma) {
        target.release();
    }
    for (RenderTarget& target : mosh) {
        target.release();
    }
    motion.release();
    // indices and the keyframe clock stay; the pictures are gone
    lumaReset = true;
    moshReset = true;
}

void Datamosh::prePasses(const FrameContext& ctx) {
    const DatamoshSizes sizes = computeDatamoshSizes(ctx.width, ctx.height, param(ctx, kBlockSizeParam));
    ensureTargets(sizes);
    glDisable(GL_BLEND);

    lumaPass(ctx, sizes);
    const bool staticHistory = lumaReset;
    lumaReset = false;
    motionPass(ctx, sizes, staticHistory);
    // luma[lumaIndex] now holds this frame's analysis picture, the previous one for the next frame
    lumaIndex = 1 - lumaIndex;

    const bool key = decideKey(ctx);
    updatePass(ctx, sizes, key);
    // mosh[moshIndex] now holds the picture just drawn, for the composite and the next frame
    moshIndex = 1 - moshIndex;
    moshReset = false;
}

void Datamosh::bindExtra(const FrameContext&, ShaderProgram& program) {
    bindTexture(GL_TEXTURE4, mosh[moshIndex].texture.id);
    program.set("uMoshTex", 4);
}

void Datamosh::ensureTargets(const DatamoshSizes& sizes) {
    const int32_t aw = sizes.analysisWidth;
    const int32_t ah = sizes.analysisHeight;
    if (needsRebuild(luma[0], aw, ah, GL_R8)) {
        lumaReset = true;
    }
    // the second of a pair is only touched when the first exists
    if (luma[0].ensure(aw, ah, GL_R8, true, false)) {
        luma[1].ensure(aw, ah, GL_R8, true, false);
    }

    const int32_t mw = sizes.moshWidth;
    const int32_t mh = sizes.moshHeight;
    if (needsRebuild(mosh[0], mw, mh, GL_RGBA8)) {
        moshReset = true;
    }
    if (mosh[0].ensure(mw, mh, GL_RGBA8, true, false)) {
        mosh[1].ensure(mw, mh, GL_RGBA8, true, false);
    }

    // nearest, so every pixel of a block gets exactly its block's vector
    motion.ensure(sizes.fieldWidth, sizes.fieldHeight, GL_RGBA16F, false, false);
}

void Datamosh::lumaPass(const FrameContext& ctx, const DatamoshSizes& sizes) {
    const int32_t aw = sizes.analysisWidth;
    const int32_t ah = sizes.analysisHeight;
    luma[1 - lumaIndex].bindForDraw(ctx.hostFbo);
    glViewport(0, 0, aw, ah);
    glUseProgram(lumaProgram.id());
    bindTexture(GL_TEXTURE0, ctx.inputTexture);
    lumaProgram.set("uIn", 0);
    lumaProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    lumaProgram.set("uStep", 1.0f / static_cast<float>(aw), 1.0f / static_cast<float>(ah));
    drawFullScreenTriangle(vao);
}

void Datamosh::motionPass(const FrameContext& ctx, const DatamoshSizes& sizes, bool staticHistory) {
    const GLuint current = luma[1 - lumaIndex].texture.id;
    // without valid history the picture is compared with itself: every block comes out static
    const GLuint previous = staticHistory ? current : luma[lumaIndex].texture.id;

    motion.bindForDraw(ctx.hostFbo);
    glViewport(0, 0, sizes.fieldWidth, sizes.fieldHeight);
    glUseProgram(motionProgram.id());
    bindTexture(GL_TEXTURE0, current);
    motionProgram.set("uCur", 0);
    bindTexture(GL_TEXTURE1, previous);
    motionProgram.set("uPrev", 1);
    motionProgram.set("uAna", static_cast<float>(sizes.analysisWidth),
                      static_cast<float>(sizes.analysisHeight));
    motionProgram.set("uBlk", sizes.blockPitch);
    drawFullScreenTriangle(vao);
}

bool Datamosh::decideKey(const FrameContext& ctx) {
    KeyframeInputs in;
    in.historyInvalid = moshReset;
    in.keyframeEvery = param(ctx, kKeyframeEveryParam);
    in.beatKeyframe = param(ctx, kBeatKeyframeParam);
    in.keyframeNow = param(ctx, kKeyframeNowParam);
    in.time = ctx.time;
    in.barPhase = ctx.barPhase;

    const KeyframeStep step = decideKeyframe({lastKeyTime, lastBarPhase, prevKeyButton}, in);
    lastKeyTime = step.clock.lastKeyTime;
    lastBarPhase = step.clock.lastBarPhase;
    prevKeyButton = step.clock.prevKeyButton;
    return step.key;
}

void Datamosh::updatePass(const FrameContext& ctx, const DatamoshSizes& sizes, bool key) {
    mosh[1 - moshIndex].bindForDraw(ctx.hostFbo);
    glViewport(0, 0, sizes.moshWidth, sizes.moshHeight);
    glUseProgram(updateProgram.id());
    bindTexture(GL_TEXTURE0, ctx.inputTexture);
    updateProgram.set("uIn", 0);
    bindTexture(GL_TEXTURE1, mosh[moshIndex].texture.id);
    updateProgram.set("uMosh", 1);
    bindTexture(GL_TEXTURE2, motion.texture.id);
    updateProgram.set("uMV", 2);
    updateProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    updateProgram.set("uMVSize", static_cast<float>(sizes.fieldWidth), static_cast<float>(sizes.fieldHeight));
    updateProgram.set("uKey", key ? 1.0f : 0.0f);
    updateProgram.set("uBleed", 0.25f - 0.25f * param(ctx, kMoshParam));
    updateProgram.set("uGain", 1.0f + 2.0f * param(ctx, kMotionBoostParam));
    updateProgram.set("uGlitch", param(ctx, kGlitchBlocksParam));
    updateProgram.set("uSeed", static_cast<float>(ctx.frame % 997));
    drawFullScreenTriangle(vao);
}

} // namespace fx
