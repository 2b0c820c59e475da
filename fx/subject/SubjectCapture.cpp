#include "fx/subject/SubjectCapture.h"

#include "fx/gl/GlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"
#include "fx/subject/FrameLayout.h"
#include "fx/subject/PoseDetection.h"
#include "fx/subject/SubjectShaders.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace fx {

namespace {

constexpr int32_t kRingBuffers = 3;

bool buildPass(ShaderProgram& program, const char* body, const char* label) {
    const std::string fragment = assemblePassSource(body);
    return program.build(fullScreenVertexSource, fragment.c_str(), label);
}

} // namespace

FrameRequest captureRequest(PixelSize analysis, int32_t framing, bool faceCrop, const CaptureWishes& wishes) {
    FrameRequest request;
    request.width = analysis.width;
    request.height = analysis.height;
    request.hasFaceCrop = faceCrop;
    std::memcpy(request.faceRegion, wishes.faceRegion, sizeof request.faceRegion);
    request.framing = framing;
    request.aspect = wishes.aspect;
    request.hasDetectorPicture = framing != kFramingCloseUp && wishes.detectorPicture;
    request.bodyCount = framing == kFramingCloseUp ? 0 : wishes.bodyCount;
    std::copy(std::begin(wishes.bodyRegions), std::end(wishes.bodyRegions), std::begin(request.bodyRegions));
    return request;
}

bool SubjectCapture::initGL(GLuint borrowedVao) {
    vao = borrowedVao;
    if (!buildPass(downProgram, subjectDownPassSource, "subject-down")) {
        return false;
    }
    if (!buildPass(regionProgram, subjectRegionPassSource, "subject-region")) {
        return false;
    }
    ring.create(kRingBuffers, static_cast<GLsizeiptr>(kLargestFrameBytes));
    return true;
}

void SubjectCapture::releaseGL() {
    if (lent >= 0) {
        unmapLent();
    }
    ring.release();
    target.release();
    downProgram.release();
    regionProgram.release();
    vao = 0;
}

void SubjectCapture::collect(SubjectHandOff& handOff) {
    if (lent >= 0 && handOff.lentBytesReturned()) {
        unmapLent();
    }
    for (int32_t i = 0; i < ring.count; ++i) {
        if (ring.finished(i)) {
            handOver(i, handOff);
        }
    }
}

bool SubjectCapture::finishNow(int32_t buffer, GLuint64 nanoseconds, SubjectHandOff& handOff) {
    if (!ring.waitFinished(buffer, nanoseconds)) {
        return false;
    }
    handOver(buffer, handOff);
    return true;
}

void SubjectCapture::handOver(int32_t buffer, SubjectHandOff& handOff) {
    if (lent >= 0 || handOff.occupied()) {
        return; // the worker has not copied the last one out, or is occupied: this read-back is dropped
    }
    const auto length = static_cast<GLsizeiptr>(frameLayout(requests[buffer]).end);
    const void* mapped = ring.map(buffer, length);
    if (mapped == nullptr) {
        return;
    }
    // The buffer stays mapped for the worker to copy out: the copy is not the render thread's.
    handOff.post(static_cast<const uint8_t*>(mapped), static_cast<size_t>(length), requests[buffer]);
    lent = buffer;
}

void SubjectCapture::unmapLent() {
    ring.unmap(lent);
    lent = -1;
}

bool SubjectCapture::capture(int32_t buffer, const FrameContext& ctx, const FrameRequest& request) {
    const int32_t rows = request.framing == kFramingCloseUp ? kCloseUpCaptureRows : kCaptureRows;
    if (!target.ensure(kCaptureWidth, rows, GL_RGBA8, true, false)) {
        return false;
    }
    const FrameLayout layout = frameLayout(request);

    // Every part into its rows of the one capture target, the layout as it stands.
    target.bindForDraw(ctx.hostFbo);
    glDisable(GL_BLEND);
    glUseProgram(downProgram.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ctx.inputTexture);
    downProgram.set("uIn", 0);
    downProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    downProgram.set("uTargetWidth", static_cast<float>(kCaptureWidth));
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    drawDownPicture(0, request.width, request.height, {0, 0, request.width, request.height}, whole);
    if (request.hasFaceCrop) {
        drawDownPicture(layout.faceCrop, kFaceCropSide, kFaceCropSide, {0, 0, kFaceCropSide, kFaceCropSide},
                        request.faceRegion);
    }
    if (request.hasDetectorPicture) {
        // black bars, the picture between them at its own aspect
        const Letterbox box = letterboxFor(request.aspect);
        drawDownPicture(layout.detectorPicture, kPoseDetectorSide, kPoseDetectorSide,
                        {box.x, kPoseDetectorSide - box.y - box.height, box.width, box.height}, whole);
    }
    drawBodyCrops(ctx, request);

    // One read-back into the buffer, collected on a later frame: each read-back waits for the GPU,
    // and a software GL wakes all its threads for it.
    beginTightPack(ring.buffers[buffer]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
    glReadPixels(0, 0, kCaptureWidth, captureRow(layout.end), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    endTightPack();
    ring.fence(buffer);
    requests[buffer] = request;
    return true;
}

void SubjectCapture::drawDownPicture(size_t offset, int32_t width, int32_t height, const int32_t (&box)[4],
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

void SubjectCapture::drawBodyCrops(const FrameContext& ctx, const FrameRequest& request) {
    if (request.bodyCount <= 0) {
        return;
    }
    const FrameLayout layout = frameLayout(request);
    glUseProgram(regionProgram.id());
    regionProgram.set("uIn", 0);
    regionProgram.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    regionProgram.set("uAspect", request.aspect);
    for (int32_t k = 0; k < request.bodyCount; ++k) {
        const BodyRegion& r = request.bodyRegions[k];
        glViewport(0, captureRow(layout.bodyCrop(k)), kBodyCropSide, kBodyCropSide);
        regionProgram.set("uCentre", r.centre.x, r.centre.y);
        regionProgram.set("uSide", r.side);
        regionProgram.set("uAngle", r.angle);
        drawFullScreenTriangle(vao);
    }
}

} // namespace fx
