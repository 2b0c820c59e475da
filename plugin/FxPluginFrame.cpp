// Per-frame processing of the instance.
#include "plugin/FxPlugin.h"

#include "fx/core/LogChannel.h"
#include "fx/gl/GlState.h"
#include "fx/gl/HostGlState.h"
#include "fx/gl/VertexArray.h"
#include "plugin/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// "Mix" at or below this passes the input through untouched.
constexpr float kBypassMix = 0.002f;

const ffgl::TextureRecord* usableInput(const ffgl::ProcessOpenGLRecord* frame) {
    if (frame == nullptr || frame->numInputTextures == 0 || frame->inputTextures == nullptr) {
        return nullptr;
    }
    const ffgl::TextureRecord* input = frame->inputTextures[0];
    if (input == nullptr || input->handle == 0 || input->hardwareWidth == 0 || input->hardwareHeight == 0) {
        return nullptr;
    }
    return input;
}

} // namespace

uint32_t FxPlugin::ProcessOpenGL(const ffgl::ProcessOpenGLRecord* frame) {
    // Every call delivers what worker threads queued, whatever happens to the frame.
    flushLog();
    const ffgl::TextureRecord* input = usableInput(frame);
    if (!glReady || !effect || input == nullptr) {
        return ffgl::kFail;
    }

    const FrameTime clockTick = clock.advance(offline ? GetHostTime() : processClockSeconds());
    const auto width = static_cast<int32_t>(currentViewport.width);
    const auto height = static_cast<int32_t>(currentViewport.height);
    if (width <= 0 || height <= 0) {
        return ffgl::kFail;
    }

    // Hosts may leave more state behind than the contract allows; the passes assume defaults.
    const HostGlState hostState = takeHostGlState();
    FrameContext ctx;
    ctx.width = width;
    ctx.height = height;
    ctx.time = clockTick.time;
    ctx.deltaTime = clockTick.deltaTime;
    ctx.frame = frameCounter++;
    ctx.bpm = bpm;
    ctx.barPhase = barPhase;
    ctx.inputTexture = input->handle;
    ctx.texMax[0] = static_cast<float>(input->width) / static_cast<float>(input->hardwareWidth);
    ctx.texMax[1] = static_cast<float>(input->height) / static_cast<float>(input->hardwareHeight);
    ctx.maskTexture = whiteMask.id;
    ctx.maskIsPerson = false;
    ctx.subject = &subject.presented();
    ctx.hostFbo = frame->hostFbo;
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
        if ((effectDescriptor.flags & kUsesSubject) != 0 && effect->wantsSubject(values.data())) {
            const auto mode = static_cast<int32_t>(std::round(values[static_cast<size_t>(personIndex)]));
            const auto framing = static_cast<int32_t>(std::round(values[static_cast<size_t>(framingIndex)]));
            const SubjectSettings settings{mode, framing, values[static_cast<size_t>(edgeSoftIndex)],
                                           (effectDescriptor.flags & kWantsFace) != 0};
            subject.update(ctx, settings);
            ctx.maskTexture = subject.maskTexture();
            ctx.maskIsPerson = mode != kPersonWholeFrame;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
        glViewport(0, 0, width, height);
        effect->render(ctx);
    }

    restoreGlState();
    giveBackHostGlState(hostState);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
    return ffgl::kSuccess;
}

void FxPlugin::drawBypass(const FrameContext& ctx) {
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
