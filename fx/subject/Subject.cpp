#include "fx/subject/Subject.h"

#include "fx/core/LogChannel.h"
#include "fx/core/ModulePin.h"
#include "fx/gl/GlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"
#include "fx/subject/SubjectEasing.h"
#include "fx/subject/SubjectShaders.h"
#include "fx/subject/SubjectSizes.h"
#include "fx/subject/SubjectWorkerSeams.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace fx {

namespace {

constexpr double kCaptureInterval = 1.0 / 30.0;

double limitSeconds() {
    return subjectWorkerSeams().offlineWaitMilliseconds.load() / 1000.0;
}

bool buildPass(ShaderProgram& program, const char* body, const char* label) {
    const std::string fragment = assemblePassSource(body);
    return program.build(fullScreenVertexSource, fragment.c_str(), label);
}

} // namespace

Subject::~Subject() {
    stopWorker();
}

bool Subject::initGL() {
    glReady = false;
    if (!ensureVertexArray(vao) || !capture.initGL(vao) ||
        !buildPass(refineProgram, subjectRefinePassSource, "subject-refine") ||
        !buildPass(alphaProgram, subjectAlphaPassSource, "subject-alpha")) {
        return false;
    }
    const uint8_t white = 255;
    whiteTexture.create(1, 1, GL_R8, true, false, &white);
    const PixelSize wide = kWideAnalysisSize;
    resultMask.create(wide.width, wide.height, GL_R8, true, false);
    glReady = true;
    lastCaptureTime = -1.0;
    return true;
}

void Subject::update(const FrameContext& ctx, const SubjectSettings& settings) {
    if (!glReady) {
        return;
    }
    const PixelSize maskSize = subjectMaskSize(ctx.width, ctx.height);
    if (settings.personMode == kPersonWholeFrame) {
        maskTarget.release();
        presentedInfo.hasPerson = false;
        return;
    }
    startWorkerIfNeeded();
    capture.collect(handOff);

    const bool workerIdle =
        handOff.noteAspect(static_cast<float>(ctx.width) / static_cast<float>(std::max(ctx.height, 1)));
    // On the stage path too: the face finder looks where the landmarks see no face.
    const bool faceCrop = settings.wantFace && hasResult && presentedInfo.hasPerson;
    const double time = ctx.time;
    const bool due =
        lastCaptureTime < 0.0 || time - lastCaptureTime >= kCaptureInterval || time < lastCaptureTime;
    const bool analyses = settings.personMode != kPersonInputAlpha;
    if (analyses && offline) {
        analyseNow(ctx, settings.framing, faceCrop);
    } else if (analyses && workerIdle && due) {
        const int32_t buffer = capture.freeBuffer();
        if (buffer >= 0) {
            captureInto(buffer, ctx, settings.framing, faceCrop);
        }
    }

    takeOverResult();
    if (hasResult) {
        easeSubject(presentedInfo, target, ctx.deltaTime);
    }
    renderMask(ctx, maskSize.width, maskSize.height, settings);
}

void Subject::startWorkerIfNeeded() {
    if (worker.joinable()) {
        return;
    }
    pinModuleOnce();
    try {
        if (!subjectWorkerSeams().mayStartThread()) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        worker = std::thread(&Subject::workerMain, this);
    } catch (const std::exception&) {
        // Without a worker the analyser still renders its mask; the next frame tries again.
        log("cannot start analysis thread");
    }
}

bool Subject::captureInto(int32_t buffer, const FrameContext& ctx, int32_t framing, bool faceCrop) {
    const PixelSize analysisSize = subjectAnalysisSize(ctx.width, ctx.height);
    if (!capture.capture(buffer, ctx, captureRequest(analysisSize, framing, faceCrop, handOff.wishes()))) {
        return false;
    }
    lastCaptureTime = ctx.time;
    return true;
}

void Subject::analyseNow(const FrameContext& ctx, int32_t framing, bool faceCrop) {
    if (!worker.joinable()) {
        return;
    }
    if (workerLate) {
        // Once late, frames go on with the last mask until the worker is idle again, instead of
        // each waiting out the limit.
        if (handOff.occupied()) {
            return;
        }
        workerLate = false;
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(subjectWorkerSeams().offlineWaitMilliseconds.load());
    if (!waitForWorker(deadline)) {
        return;
    }
    const int32_t buffer = capture.freeBuffer();
    if (buffer < 0 || !captureInto(buffer, ctx, framing, faceCrop)) {
        return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (!capture.finishNow(buffer, static_cast<GLuint64>(std::max<int64_t>(left.count(), 0)), handOff)) {
        // Collected by a later update once the GPU is done.
        log("offline frame drawn with the last mask: its read-back took over %.1f s", limitSeconds());
        return;
    }
    waitForWorker(deadline);
}

bool Subject::waitForWorker(std::chrono::steady_clock::time_point deadline) {
    if (handOff.waitUntilIdle(deadline)) {
        return true;
    }
    workerLate = true;
    log("offline frame drawn with the last mask: its analysis took over %.1f s", limitSeconds());
    return false;
}

void Subject::takeOverResult() {
    if (!handOff.takeResult(received)) {
        return;
    }
    if (resultMask.width != received.maskWidth || resultMask.height != received.maskHeight) {
        resultMask.create(received.maskWidth, received.maskHeight, GL_R8, true, false);
    }
    glBindTexture(GL_TEXTURE_2D, resultMask.id);
    beginTightUnpack();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, resultMask.width, resultMask.height, GL_RED, GL_UNSIGNED_BYTE,
                    received.maskBytes.data());
    endTightUnpack();
    glBindTexture(GL_TEXTURE_2D, 0);
    takeOverSubjectResult(presentedInfo, received.info, hasResult);
    target = received.info;
    hasResult = true;
}

void Subject::renderMask(const FrameContext& ctx, int32_t maskWidth, int32_t maskHeight,
                         const SubjectSettings& settings) {
    const bool alphaPass = settings.personMode == kPersonInputAlpha ||
                           (settings.personMode == kPersonAuto && hasResult && presentedInfo.alphaSubject);
    if (!maskTarget.ensure(maskWidth, maskHeight, GL_R8, true, false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
        return;
    }
    maskTarget.bindForDraw(ctx.hostFbo);
    glViewport(0, 0, maskWidth, maskHeight);
    glDisable(GL_BLEND);
    if (alphaPass) {
        glUseProgram(alphaProgram.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
        alphaProgram.set("uIn", 0);
        alphaProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
        drawFullScreenTriangle(vao);
    } else if (hasResult) {
        glUseProgram(refineProgram.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, resultMask.id);
        refineProgram.set("uMask", 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
        refineProgram.set("uIn", 1);
        refineProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
        refineProgram.set("uMaskSize", static_cast<float>(resultMask.width),
                          static_cast<float>(resultMask.height));
        refineProgram.set("uSoft", settings.edgeSoftness);
        drawFullScreenTriangle(vao);
    } else {
        // no result yet: no person anywhere
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
}

GLuint Subject::maskTexture() const {
    // A failed creation may leave a texture name without a framebuffer: only a complete target counts.
    return maskTarget.fbo != 0 ? maskTarget.texture.id : whiteTexture.id;
}

void Subject::stopWorker() {
    handOff.requestStop();
    if (worker.joinable()) {
        worker.join();
    }
    handOff.afterStop();
}

void Subject::releaseGL() {
    stopWorker();
    capture.releaseGL();
    maskTarget.release();
    resultMask.release();
    whiteTexture.release();
    refineProgram.release();
    alphaProgram.release();
    releaseVertexArray(vao);
    glReady = false;
    hasResult = false;
}

} // namespace fx
