#pragma once

#include "fx/core/WorkerSeams.h"
#include "fx/depth/DepthNormalise.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/ReadbackRing.h"
#include "fx/gl/RenderTarget.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/net/NetModel.h"
#include "fx/net/models/Models.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace fx {

// The depth analyser: a 224x224 relative depth picture of the live picture. The render thread
// reduces the frame on the GPU and reads it back without waiting; a worker runs the network on at
// most one frame at a time, at most every 0.125 s of host time; finished pictures are uploaded on
// the render thread. Construction makes no GL call and starts no thread; releaseGL must have ended
// the worker before destruction.
class Depth {
  public:
    // `model` must take 1x224x224x3 RGB 0..1 and give 1x224x224x1; tests pass a stand-in network.
    explicit Depth(const NetModel& model = DepthModel);
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

    bool initGL();
    // Render thread, once per frame; texMax is the used part of the input texture.
    void update(GLuint inputTexture, float texMaxX, float texMaxY, double time, GLuint hostFbo);
    void releaseGL();

    // 224x224 GL_R8, row 0 at the bottom: 255 near, 0 far. Valid once hasDepth() is true.
    const GlTexture& depthTexture() const { return texture; }
    bool hasDepth() const { return textureHoldsDepth; }

  private:
    bool startWorker();
    void workerMain();
    void collectReadBack();
    void capture(GLuint inputTexture, float texMaxX, float texMaxY, double time, GLuint hostFbo);
    void publish();
    void workerBody();

    const NetModel& model;

    // Render thread.
    ShaderProgram program;
    GLuint vao = 0;
    RenderTarget reducedFrame;
    GlTexture texture;
    ReadbackRing ring;
    double lastCaptureTime = -1.0;
    bool initialised = false;
    bool textureHoldsDepth = false;
    int32_t uploadedCount = 0;
    std::thread worker;

    // Guarded by mutex.
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool pending = false;             // a frame waits for the worker
    bool busy = false;                // the worker is analysing a frame
    std::vector<uint8_t> frameBytes;  // 224x224 RGBA8 as read back, bottom row first
    std::vector<uint8_t> resultBytes; // 224x224 depth bytes, bottom row first
    int32_t resultCount = 0;

    // Worker only; survives a restart of the worker.
    DepthRange smoothed;
};

// The depth workers' seams for tests, shared by every analyser of the process.
WorkerSeams& depthWorkerSeams();

} // namespace fx
