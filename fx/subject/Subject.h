// The subject analyser: tells effects where the person in the picture is. On the render thread it
// reduces the input to a small analysis picture, reads it back through a ring of pixel-pack
// buffers without stalling, hands it to a worker thread (segmentation, measurements, face), takes
// over the worker's latest result, eases the presented measurements toward it and renders a mask
// at output resolution. The render thread never waits for the GPU or the worker: frames are
// dropped, not queued. Offline (a host that renders a clip, not a show) is the exception: each
// update then analyses its own frame and waits for the result, up to a time limit.
//
// Construction makes no GL call and starts no thread; GL objects are made by initGL and deleted
// only by releaseGL; the destructor stops the worker and touches no GL.
#pragma once

#include "fx/effect/FrameContext.h"
#include "fx/effect/SubjectInfo.h"
#include "fx/gl/Gl.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/RenderTarget.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/subject/Framing.h"
#include "fx/subject/SubjectCapture.h"
#include "fx/subject/SubjectHandOff.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace fx {

class SubjectAnalysis;

// "Person" elements.
enum PersonMode : int32_t {
    kPersonAuto = 0,
    kPersonAi = 1,
    kPersonInputAlpha = 2,
    kPersonWholeFrame = 3,
};

// What the effect's parameters ask of the analyser on one frame.
struct SubjectSettings {
    int32_t personMode = kPersonAuto;
    int32_t framing = kFramingAuto;
    float edgeSoftness = 0.0f;
    bool wantFace = false; // the face finder, on top of the person
};

class Subject {
  public:
    Subject() = default;
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    bool initGL();
    // Render thread, once per frame the effect wants the subject for; the context's output size,
    // input, times and host framebuffer are used.
    void update(const FrameContext& ctx, const SubjectSettings& settings);
    // The mask of the last update, or a 1x1 white texture when there is none.
    GLuint maskTexture() const;
    const SubjectInfo& presented() const { return presentedInfo; }
    // Where the worker's time went on the latest result taken over, for measuring.
    const AnalysisSteps& analysisSteps() const { return received.steps; }
    // From now on each update waits for the analysis of the frame it draws.
    void setOffline(bool on) { offline = on; }
    void releaseGL();
    void stopWorker();

  private:
    void startWorkerIfNeeded();
    // The frame's parts, as the worker last wished them, into the ring's `buffer`.
    bool captureInto(int32_t buffer, const FrameContext& ctx, int32_t framing, bool faceCrop);
    // Offline: the frame captured, read back and analysed before the update goes on.
    void analyseNow(const FrameContext& ctx, int32_t framing, bool faceCrop);
    // Offline: until the worker is idle or the time limit passes; false (logged) on the limit.
    bool waitForWorker(std::chrono::steady_clock::time_point deadline);
    // The worker's latest result, exchanged out under the lock and uploaded after it.
    void takeOverResult();
    void renderMask(const FrameContext& ctx, int32_t maskWidth, int32_t maskHeight, const SubjectSettings& settings);
    void workerMain();
    void analyseTaken(const TakenFrame& taken, std::vector<uint8_t>& frameBytes,
                      std::unique_ptr<SubjectAnalysis>& analysis);

    // Render thread only.
    ShaderProgram refineProgram;
    ShaderProgram alphaProgram;
    GLuint vao = 0;
    SubjectCapture capture;
    RenderTarget maskTarget;
    GlTexture resultMask;
    GlTexture whiteTexture;
    SubjectResult received; // the latest result taken over; its mask is in resultMask
    double lastCaptureTime = -1.0;
    bool glReady = false;
    bool offline = false;
    bool workerLate = false; // offline: the worker overran the time limit and is not idle yet
    std::thread worker;
    SubjectInfo target;
    SubjectInfo presentedInfo;
    bool hasResult = false;

    // Shared with the worker.
    SubjectHandOff handOff;
};

} // namespace fx
