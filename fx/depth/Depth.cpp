// The depth analyser's render-thread side: reduction, asynchronous read-back and upload.
#include "fx/depth/Depth.h"

#include "fx/core/LogChannel.h"
#include "fx/core/ModulePin.h"
#include "fx/depth/DepthShaders.h"
#include "fx/gl/GlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <algorithm>
#include <string>

namespace fx {

namespace {

constexpr GLsizeiptr kFrameBytes = GLsizeiptr{kDepthPixels} * 4;
constexpr double kCaptureInterval = 0.125;
constexpr float kTexelStep = 1.0f / static_cast<float>(kDepthSide);

} // namespace

Depth::Depth(const NetModel& depthModel) : model(depthModel) {}

bool Depth::initGL() {
    const std::string fragment = assemblePassSource(depthDownPassSource);
    if (!program.build(fullScreenVertexSource, fragment.c_str(), "depth-down") || !ensureVertexArray(vao)) {
        return false;
    }
    // One buffer: one frame in flight at most.
    ring.create(1, kFrameBytes);
    if (!texture.create(kDepthSide, kDepthSide, GL_R8, true, false)) {
        return false;
    }
    initialised = true;
    textureHoldsDepth = false;
    lastCaptureTime = -1.0;
    return true;
}

void Depth::update(GLuint inputTexture, float texMaxX, float texMaxY, double time, GLuint hostFbo) {
    if (!initialised) {
        return;
    }
    if (!worker.joinable()) {
        pinModuleOnce();
        if (!startWorker()) {
            log("cannot start depth thread");
            return;
        }
    }
    collectReadBack();
    capture(inputTexture, texMaxX, texMaxY, time, hostFbo);
    publish();
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
}

void Depth::collectReadBack() {
    if (!ring.finished(0)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pending || busy) {
            return; // dropped, not queued
        }
    }
    const auto* mapped = static_cast<const uint8_t*>(ring.map(0, kFrameBytes));
    if (mapped != nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            frameBytes.assign(mapped, mapped + kFrameBytes);
            pending = true;
        }
        ring.unmap(0);
        wake.notify_one();
    }
}

void Depth::capture(GLuint inputTexture, float texMaxX, float texMaxY, double time, GLuint hostFbo) {
    {
        // One frame in flight at most: nothing is captured while one waits or is analysed.
        std::lock_guard<std::mutex> lock(mutex);
        if (pending || busy) {
            return;
        }
    }
    const bool due =
        lastCaptureTime < 0.0 || time - lastCaptureTime >= kCaptureInterval || time < lastCaptureTime;
    if (ring.inFlight(0) || !due) {
        return;
    }
    lastCaptureTime = time;
    if (!reducedFrame.ensure(kDepthSide, kDepthSide, GL_RGBA8, true, false)) {
        return;
    }

    // reduce
    glDisable(GL_BLEND);
    reducedFrame.bindForDraw(hostFbo);
    glViewport(0, 0, kDepthSide, kDepthSide);
    glUseProgram(program.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    program.set("uIn", 0);
    program.set("uMax", texMaxX, texMaxY);
    program.set("uStep", kTexelStep, kTexelStep);
    drawFullScreenTriangle(vao);

    // read back into the pixel-pack buffer; collected once the fence has signalled
    beginTightPack(ring.buffers[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reducedFrame.fbo);
    glReadPixels(0, 0, kDepthSide, kDepthSide, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    endTightPack();
    ring.fence(0);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
}

void Depth::publish() {
    std::lock_guard<std::mutex> lock(mutex);
    if (resultCount == uploadedCount || resultBytes.size() != static_cast<size_t>(kDepthPixels)) {
        return;
    }
    uploadedCount = resultCount;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    beginTightUnpack();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kDepthSide, kDepthSide, GL_RED, GL_UNSIGNED_BYTE,
                    resultBytes.data());
    endTightUnpack();
    glBindTexture(GL_TEXTURE_2D, 0);
    textureHoldsDepth = true;
}

void Depth::releaseGL() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = false;
        pending = false;
        busy = false;
    }
    ring.release();
    reducedFrame.release();
    texture.release();
    program.release();
    releaseVertexArray(vao);
    initialised = false;
    textureHoldsDepth = false;
}

} // namespace fx
