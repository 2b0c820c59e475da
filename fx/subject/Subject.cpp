#include "fx/subject/Subject.h"

#include "fx/core/LogChannel.h"
#include "fx/core/ModulePin.h"
#include "fx/gl/GlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"
#include "fx/subject/BodyLandmarks.h"
#include "fx/subject/FaceFinder.h"
#include "fx/subject/FrameLayout.h"
#include "fx/subject/PoseDetection.h"
#include "fx/subject/SubjectEasing.h"
#include "fx/subject/SubjectShaders.h"
#include "fx/subject/SubjectSizes.h"
#include "fx/subject/WorkerSeams.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>

namespace fx {

namespace {

constexpr GLsizeiptr kSlotBytes = static_cast<GLsizeiptr>(kLargestFrameBytes);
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
    if (!ensureVertexArray(vao) || !buildPass(downProgram, subjectDownPassSource, "subject-down") ||
        !buildPass(refineProgram, subjectRefinePassSource, "subject-refine") ||
        !buildPass(alphaProgram, subjectAlphaPassSource, "subject-alpha") ||
        !buildPass(regionProgram, subjectRegionPassSource, "subject-region")) {
        return false;
    }
    const uint8_t white = 255;
    whiteTexture.create(1, 1, GL_R8, true, false, &white);
    resultMask.create(256, 144, GL_R8, true, false);
    for (ReadbackSlot& slot : slots) {
        glGenBuffers(1, &slot.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, kSlotBytes, nullptr, GL_STREAM_READ);
        slot.fence = nullptr;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReady = true;
    lastCaptureTime = -1.0;
    return true;
}

void Subject::update(GLuint inputTexture, float texMaxX, float texMaxY, int32_t width, int32_t height,
                     int32_t personMode, int32_t framing, float edgeSoftness, bool wantFace, double time,
                     double deltaTime, GLuint hostFbo) {
    if (!glReady) {
        return;
    }
    const PixelSize maskSize = subjectMaskSize(width, height);
    if (personMode == kPersonWholeFrame) {
        maskTarget.release();
        presentedInfo.hasPerson = false;
        return;
    }
    startWorkerIfNeeded();
    const PixelSize analysisSize = subjectAnalysisSize(width, height);
    analysisWidth = analysisSize.width;
    analysisHeight = analysisSize.height;
    framingInUse = framing;

    collectReadbacks();

    bool workerIdle;
    {
        std::lock_guard<std::mutex> lock(mutex);
        workerIdle = !framePending && !workerBusy;
        aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    }
    // On the full-body path too: the face finder looks where the landmarks see no face.
    const bool faceCrop = wantFace && hasResult && presentedInfo.hasPerson;
    const bool due =
        lastCaptureTime < 0.0 || time - lastCaptureTime >= kCaptureInterval || time < lastCaptureTime;
    if (personMode != kPersonInputAlpha && offline) {
        analyseNow(inputTexture, texMaxX, texMaxY, faceCrop, time, hostFbo);
    } else if (personMode != kPersonInputAlpha && workerIdle && due) {
        for (ReadbackSlot& slot : slots) {
            if (slot.fence == nullptr && &slot != lentSlot) {
                capture(slot, inputTexture, texMaxX, texMaxY, faceCrop, time, hostFbo);
                break;
            }
        }
    }

    takeOverResult();
    if (hasResult) {
        easeSubject(presentedInfo, target, deltaTime);
    }
    renderMask(inputTexture, texMaxX, texMaxY, maskSize.width, maskSize.height, personMode, edgeSoftness,
               hostFbo);
}

void Subject::startWorkerIfNeeded() {
    if (worker.joinable()) {
        return;
    }
    pinModuleOnce();
    try {
        const auto canStart = subjectWorkerSeams().threadCanStart.load();
        if (canStart != nullptr && !canStart()) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        worker = std::thread(&Subject::workerMain, this);
    } catch (const std::exception&) {
        // Without a worker the analyser still renders its mask; the next frame tries again.
        log("cannot start analysis thread");
    }
}

void Subject::collectReadbacks() {
    if (lentSlot != nullptr) {
        bool returned = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            returned = readbackReturned;
        }
        if (returned) {
            unmapLentSlot();
        }
    }
    for (ReadbackSlot& slot : slots) {
        if (slot.fence == nullptr) {
            continue;
        }
        const GLenum state = glClientWaitSync(slot.fence, 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
            continue;
        }
        glDeleteSync(slot.fence);
        slot.fence = nullptr;
        handOver(slot);
    }
}

void Subject::handOver(ReadbackSlot& slot) {
    const auto length = static_cast<GLsizeiptr>(
        frameLayout(slot.width, slot.height, slot.hasFaceCrop, slot.hasDetectorPicture, slot.bodyCount).end);
    if (lentSlot != nullptr) {
        return; // the worker has not copied the last one out yet: this read-back is dropped
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (framePending || workerBusy) {
            return; // the worker is occupied: this read-back is dropped
        }
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, length, GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (mapped == nullptr) {
        return;
    }
    // The buffer stays mapped for the worker to copy out: the copy is not the render thread's.
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingBytes = static_cast<const uint8_t*>(mapped);
        pendingLength = static_cast<size_t>(length);
        readbackReturned = false;
        pendingWidth = slot.width;
        pendingHeight = slot.height;
        pendingHasFaceCrop = slot.hasFaceCrop;
        std::memcpy(pendingFaceRegion, slot.faceRegion, sizeof pendingFaceRegion);
        pendingFraming = slot.framing;
        pendingAspect = slot.aspect;
        pendingHasDetectorPicture = slot.hasDetectorPicture;
        pendingBodyCount = slot.bodyCount;
        std::copy(std::begin(slot.bodyRegions), std::end(slot.bodyRegions), std::begin(pendingBodyRegions));
        framePending = true;
    }
    lentSlot = &slot;
    wakeup.notify_one();
}

void Subject::unmapLentSlot() {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, lentSlot->buffer);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    lentSlot = nullptr;
}

void Subject::capture(ReadbackSlot& slot, GLuint inputTexture, float texMaxX, float texMaxY, bool faceCrop,
                      double time, GLuint hostFbo) {
    const int32_t rows = framingInUse == kFramingCloseUp ? kCloseUpCaptureRows : kCaptureRows;
    if (!captureTarget.ensure(kCaptureWidth, rows, GL_RGBA8, true, false)) {
        return;
    }
    lastCaptureTime = time;
    float region[4];
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::memcpy(region, faceRegion, sizeof region);
        slot.aspect = aspect;
        slot.hasDetectorPicture = framingInUse != kFramingCloseUp && detectorWanted;
        slot.bodyCount = framingInUse == kFramingCloseUp ? 0 : bodyRegionCount;
        std::copy(std::begin(bodyRegions), std::end(bodyRegions), std::begin(slot.bodyRegions));
    }
    slot.framing = framingInUse;
    const FrameLayout layout =
        frameLayout(analysisWidth, analysisHeight, faceCrop, slot.hasDetectorPicture, slot.bodyCount);

    // Every part into its rows of the one capture target, the layout as it stands.
    captureTarget.bindForDraw(hostFbo);
    glDisable(GL_BLEND);
    glUseProgram(downProgram.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    downProgram.set("uIn", 0);
    downProgram.set("uMax", texMaxX, texMaxY);
    downProgram.set("uTargetWidth", static_cast<float>(kCaptureWidth));
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    drawDownPicture(0, analysisWidth, analysisHeight, {0, 0, analysisWidth, analysisHeight}, whole);
    if (faceCrop) {
        drawDownPicture(layout.faceCrop, kFaceCropSide, kFaceCropSide, {0, 0, kFaceCropSide, kFaceCropSide},
                        region);
    }
    if (slot.hasDetectorPicture) {
        // black bars, the picture between them at its own aspect
        const Letterbox box = letterboxFor(slot.aspect);
        drawDownPicture(layout.detectorPicture, kPoseDetectorSide, kPoseDetectorSide,
                        {box.x, kPoseDetectorSide - box.y - box.height, box.width, box.height}, whole);
    }
    if (slot.bodyCount > 0) {
        glUseProgram(regionProgram.id());
        regionProgram.set("uIn", 0);
        regionProgram.set("uMax", texMaxX, texMaxY);
        regionProgram.set("uAspect", slot.aspect);
        for (int32_t k = 0; k < slot.bodyCount; ++k) {
            const BodyRegion& r = slot.bodyRegions[k];
            glViewport(0, captureRow(layout.bodyCrop(k)), kBodyCropSide, kBodyCropSide);
            regionProgram.set("uCentre", r.centre.x, r.centre.y);
            regionProgram.set("uSide", r.side);
            regionProgram.set("uAngle", r.angle);
            drawFullScreenTriangle(vao);
        }
    }

    // One read-back into the slot's buffer, collected on a later frame: each read-back waits for
    // the GPU, and a software GL wakes all its threads for it.
    beginTightPack(slot.buffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, captureTarget.fbo);
    glReadPixels(0, 0, kCaptureWidth, captureRow(layout.end), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    endTightPack();

    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    slot.width = analysisWidth;
    slot.height = analysisHeight;
    slot.hasFaceCrop = faceCrop;
    std::memcpy(slot.faceRegion, region, sizeof region);
}

void Subject::drawDownPicture(size_t offset, int32_t width, int32_t height, const int32_t (&box)[4],
                              const float (&roi)[4]) {
    glViewport(0, captureRow(offset), kCaptureWidth, width * height / kCaptureWidth);
    downProgram.set("uFirstRow", static_cast<float>(captureRow(offset)));
    downProgram.set("uSize", static_cast<float>(width), static_cast<float>(height));
    const float boxFloats[4] = {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                                static_cast<float>(box[3])};
    downProgram.set("uBox", boxFloats);
    downProgram.set("uRoi", roi);
    drawFullScreenTriangle(vao);
}

void Subject::analyseNow(GLuint inputTexture, float texMaxX, float texMaxY, bool faceCrop, double time,
                         GLuint hostFbo) {
    if (!worker.joinable()) {
        return;
    }
    if (workerLate) {
        // Once late, frames go on with the last mask until the worker is idle again, instead of
        // each waiting out the limit.
        std::lock_guard<std::mutex> lock(mutex);
        if (framePending || workerBusy) {
            return;
        }
        workerLate = false;
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(subjectWorkerSeams().offlineWaitMilliseconds.load());
    if (!waitForWorker(deadline)) {
        return;
    }
    ReadbackSlot* slot = nullptr;
    for (ReadbackSlot& candidate : slots) {
        if (candidate.fence == nullptr && &candidate != lentSlot) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) {
        return;
    }
    capture(*slot, inputTexture, texMaxX, texMaxY, faceCrop, time, hostFbo);
    if (slot->fence == nullptr) {
        return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    const GLenum state = glClientWaitSync(slot->fence, GL_SYNC_FLUSH_COMMANDS_BIT,
                                          static_cast<GLuint64>(std::max<int64_t>(left.count(), 0)));
    if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
        // Collected by a later update once the GPU is done.
        log("offline frame drawn with the last mask: its read-back took over %.1f s", limitSeconds());
        return;
    }
    glDeleteSync(slot->fence);
    slot->fence = nullptr;
    handOver(*slot);
    waitForWorker(deadline);
}

bool Subject::waitForWorker(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex);
    if (workerDone.wait_until(lock, deadline, [this] { return !framePending && !workerBusy; })) {
        return true;
    }
    workerLate = true;
    lock.unlock();
    log("offline frame drawn with the last mask: its analysis took over %.1f s", limitSeconds());
    return false;
}

void Subject::takeOverResult() {
    SubjectInfo result;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (resultCount == consumedCount || resultMaskBytes.empty()) {
            return;
        }
        consumedCount = resultCount;
        if (resultMask.width != resultMaskWidth || resultMask.height != resultMaskHeight) {
            resultMask.create(resultMaskWidth, resultMaskHeight, GL_R8, true, false);
        }
        glBindTexture(GL_TEXTURE_2D, resultMask.id);
        beginTightUnpack();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, resultMask.width, resultMask.height, GL_RED, GL_UNSIGNED_BYTE,
                        resultMaskBytes.data());
        endTightUnpack();
        glBindTexture(GL_TEXTURE_2D, 0);
        result = published;
    }
    takeOverSubjectResult(presentedInfo, result, hasResult);
    target = result;
    hasResult = true;
}

void Subject::renderMask(GLuint inputTexture, float texMaxX, float texMaxY, int32_t maskWidth,
                         int32_t maskHeight, int32_t personMode, float edgeSoftness, GLuint hostFbo) {
    const bool alphaPass = personMode == kPersonInputAlpha ||
                           (personMode == kPersonAuto && hasResult && presentedInfo.alphaSubject);
    if (!maskTarget.ensure(maskWidth, maskHeight, GL_R8, true, false)) {
        glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
        return;
    }
    maskTarget.bindForDraw(hostFbo);
    glViewport(0, 0, maskWidth, maskHeight);
    glDisable(GL_BLEND);
    if (alphaPass) {
        glUseProgram(alphaProgram.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, inputTexture);
        alphaProgram.set("uIn", 0);
        alphaProgram.set("uMax", texMaxX, texMaxY);
        drawFullScreenTriangle(vao);
    } else if (hasResult) {
        glUseProgram(refineProgram.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, resultMask.id);
        refineProgram.set("uMask", 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, inputTexture);
        refineProgram.set("uIn", 1);
        refineProgram.set("uMax", texMaxX, texMaxY);
        refineProgram.set("uMaskSize", static_cast<float>(resultMask.width),
                          static_cast<float>(resultMask.height));
        refineProgram.set("uSoft", edgeSoftness);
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
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
}

GLuint Subject::maskTexture() const {
    // A failed creation may leave a texture name without a framebuffer: only a complete target counts.
    return maskTarget.fbo != 0 ? maskTarget.texture.id : whiteTexture.id;
}

void Subject::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    wakeup.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
    std::lock_guard<std::mutex> lock(mutex);
    workerBusy = false;
    stopRequested = false;
    framePending = false;
    pendingBytes = nullptr;
    readbackReturned = true; // no worker reads the lent buffer any more
}

void Subject::releaseGL() {
    stopWorker();
    if (lentSlot != nullptr) {
        unmapLentSlot();
    }
    for (ReadbackSlot& slot : slots) {
        if (slot.fence != nullptr) {
            glDeleteSync(slot.fence);
            slot.fence = nullptr;
        }
        if (slot.buffer != 0) {
            glDeleteBuffers(1, &slot.buffer);
            slot.buffer = 0;
        }
    }
    captureTarget.release();
    maskTarget.release();
    resultMask.release();
    whiteTexture.release();
    downProgram.release();
    refineProgram.release();
    alphaProgram.release();
    regionProgram.release();
    releaseVertexArray(vao);
    glReady = false;
    hasResult = false;
}

} // namespace fx
