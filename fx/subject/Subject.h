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

#include "fx/effect/SubjectInfo.h"
#include "fx/gl/Gl.h"
#include "fx/gl/GlTexture.h"
#include "fx/gl/RenderTarget.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/subject/BodyRegion.h"
#include "fx/subject/FaceSearch.h"
#include "fx/subject/Framing.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace fx {

// "Person" elements.
enum PersonMode : int32_t {
    kPersonAuto = 0,
    kPersonAi = 1,
    kPersonInputAlpha = 2,
    kPersonWholeFrame = 3,
};

class Subject {
  public:
    Subject() = default;
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    bool initGL();
    void update(GLuint inputTexture, float texMaxX, float texMaxY, int32_t width, int32_t height,
                int32_t personMode, int32_t framing, float edgeSoftness, bool wantFace, double time,
                double deltaTime, GLuint hostFbo);
    // The mask of the last update, or a 1x1 white texture when there is none.
    GLuint maskTexture() const;
    const SubjectInfo& presented() const { return presentedInfo; }
    // From now on each update waits for the analysis of the frame it draws.
    void setOffline(bool on) { offline = on; }
    void releaseGL();
    void stopWorker();

  private:
    // One asynchronous read-back in flight: the analysis picture, then optionally the face crop,
    // then a crop per body region.
    struct ReadbackSlot {
        GLuint buffer = 0;
        GLsync fence = nullptr; // none = free
        int32_t width = 0;
        int32_t height = 0;
        float faceRegion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool hasFaceCrop = false;
        int32_t framing = kFramingAuto;
        float aspect = 1.0f;
        bool hasDetectorPicture = false;
        int32_t bodyCount = 0;
        BodyRegion bodyRegions[kMaxPerformers];
    };

    void startWorkerIfNeeded();
    void collectReadbacks();
    // A read-back whose fence has passed, lent mapped to the worker unless it is occupied.
    void handOver(ReadbackSlot& slot);
    void unmapLentSlot();
    // The frame's parts (the analysis picture, the face crop when `faceCrop`, and what the full-body
    // path asked for: the picture letterboxed for the person detector, each body region cut out),
    // drawn into their rows of the capture target and read back into the slot's buffer at once.
    void capture(ReadbackSlot& slot, GLuint inputTexture, float texMaxX, float texMaxY, bool faceCrop,
                 double time, GLuint hostFbo);
    // One picture of width x height pixels from the down pass, drawn back to back into the rows of
    // the capture target from the layout's `offset`: the input's `roi` (uv) into `box` (x, y from
    // the bottom, width, height, in the picture's pixels), black around it.
    void drawDownPicture(size_t offset, int32_t width, int32_t height, const int32_t (&box)[4],
                         const float (&roi)[4]);
    // Offline: the frame captured, read back and analysed before the update goes on.
    void analyseNow(GLuint inputTexture, float texMaxX, float texMaxY, bool faceCrop, double time,
                    GLuint hostFbo);
    // Offline: until the worker is idle or the time limit passes; false (logged) on the limit.
    bool waitForWorker(std::chrono::steady_clock::time_point deadline);
    void takeOverResult();
    void renderMask(GLuint inputTexture, float texMaxX, float texMaxY, int32_t maskWidth, int32_t maskHeight,
                    int32_t personMode, float edgeSoftness, GLuint hostFbo);
    void workerMain();

    // Render thread only.
    ShaderProgram downProgram;
    ShaderProgram refineProgram;
    ShaderProgram alphaProgram;
    ShaderProgram regionProgram;
    GLuint vao = 0;
    RenderTarget captureTarget;
    RenderTarget maskTarget;
    GlTexture resultMask;
    GlTexture whiteTexture;
    ReadbackSlot slots[3];
    ReadbackSlot* lentSlot = nullptr; // mapped for the worker; unmapped once it has copied it out
    double lastCaptureTime = -1.0;
    bool glReady = false;
    bool offline = false;
    bool workerLate = false; // offline: the worker overran the time limit and is not idle yet
    int32_t analysisWidth = 256;
    int32_t analysisHeight = 144;
    int32_t framingInUse = kFramingAuto;
    std::thread worker;

    // Shared with the worker, guarded by mutex.
    std::mutex mutex;
    std::condition_variable wakeup;
    std::condition_variable workerDone; // the worker became idle
    bool stopRequested = false;
    bool framePending = false;
    bool workerBusy = false;
    // A frame's bytes in its slot's buffer, mapped until the worker has copied them out.
    const uint8_t* pendingBytes = nullptr;
    size_t pendingLength = 0;
    bool readbackReturned = true; // the worker is done with the lent slot's mapping
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;
    bool pendingHasFaceCrop = false;
    float pendingFaceRegion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t pendingFraming = kFramingAuto;
    float pendingAspect = 1.0f;
    bool pendingHasDetectorPicture = false;
    int32_t pendingBodyCount = 0;
    BodyRegion pendingBodyRegions[kMaxPerformers];
    std::vector<uint8_t> resultMaskBytes;
    int32_t resultMaskWidth = 0;
    int32_t resultMaskHeight = 0;
    SubjectInfo published;
    float faceRegion[4] = {0.35f, 0.55f, 0.3f, 0.3f};
    FaceSearch faceSearch = FaceSearch::kBoxTop;
    BodyRegion bodyRegions[kMaxPerformers]; // where the worker wants the next body crops
    int32_t bodyRegionCount = 0;
    bool detectorWanted = true; // the worker wants the next frame letterboxed for the detector
    uint64_t resultCount = 0;
    uint64_t consumedCount = 0;
    float aspect = 16.0f / 9.0f;

    // Render thread only.
    SubjectInfo target;
    SubjectInfo presentedInfo;
    bool hasResult = false;
};

} // namespace fx
