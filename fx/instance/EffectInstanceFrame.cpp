// The road of one frame: the clock, the frame's record, the bypass or the analyser and the effect,
// the host's GL state taken before and given back after.
#include "fx/instance/EffectInstance.h"

#include "fx/gl/GlState.h"
#include "fx/gl/HostGlState.h"
#include "fx/gl/VertexArray.h"

#include <cmath>

namespace fx {

namespace {

// "Mix" at or below this passes the input through untouched.
constexpr float kBypassMix = 0.002f;

} // namespace

bool EffectInstance::render(const HostFrame& frame) {
    if (!glReady || !effect) {
        return false;
    }
    const FrameTime clockTick = clock.advance(offline ? frame.hostTime : processClockSeconds());
    if (frame.width <= 0 || frame.height <= 0) {
        return false;
    }

    // Hosts may leave more state behind than their contract allows; the passes assume defaults.
    const HostGlState hostState = takeHostGlState();
    FrameContext ctx;
    ctx.width = frame.width;
    ctx.height = frame.height;
    ctx.time = clockTick.time;
    ctx.deltaTime = clockTick.deltaTime;
    ctx.frame = frameCounter++;
    ctx.bpm = beatsPerMinute;
    ctx.barPhase = phase;
    ctx.inputTexture = frame.texture;
    ctx.texMax[0] = frame.texMax[0];
    ctx.texMax[1] = frame.texMax[1];
    ctx.maskTexture = whiteMask.id;
    ctx.maskIsPerson = false;
    ctx.subject = &subject.presented();
    ctx.hostFbo = frame.targetFbo;
    ctx.params = values.data();
    ctx.mix = values[static_cast<size_t>(mixIndex)];

    if (ctx.mix <= kBypassMix) {
        drawBypass(ctx);
        bypassed = true;
    } else {
        if (bypassed) {
            effect->reset();
            bypassed = false;
        }
        updateSubject(ctx);
        glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
        glViewport(0, 0, ctx.width, ctx.height);
        effect->render(ctx);
    }

    restoreGlState();
    giveBackHostGlState(hostState);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
    return true;
}

void EffectInstance::updateSubject(FrameContext& ctx) {
    if ((effectDescriptor.flags & kUsesSubject) == 0 || !effect->wantsSubject(values.data())) {
        return;
    }
    const auto mode = static_cast<int32_t>(std::round(values[static_cast<size_t>(personIndex)]));
    const auto framing = static_cast<int32_t>(std::round(values[static_cast<size_t>(framingIndex)]));
    const SubjectSettings settings{mode, framing, values[static_cast<size_t>(edgeSoftIndex)],
                                   (effectDescriptor.flags & kWantsFace) != 0};
    subject.update(ctx, settings);
    ctx.maskTexture = subject.maskTexture();
    ctx.maskIsPerson = mode != kPersonWholeFrame;
}

void EffectInstance::drawBypass(const FrameContext& ctx) {
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
    glViewport(0, 0, ctx.width, ctx.height);
    glDisable(GL_BLEND);
    glUseProgram(copyProgram.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
    copyProgram.set("uIn", 0);
    copyProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    drawFullScreenTriangle(vao);
}

} // namespace fx
