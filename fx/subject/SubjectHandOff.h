// Where the subject analyser's render thread and its worker meet: one mutex, the condition the
// worker sleeps on, and everything the two share. A frame is posted as a lent, mapped read-back
// with its request; the worker takes it, copies the bytes out and gives the mapping back; a result
// is published by exchanging the mask bytes' buffer, and taken the same way, so the lock is held
// only for flags, records and swaps: GL work and copies happen outside it. A frame that finds the
// worker occupied is dropped, never queued.
#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/subject/AnalysisSteps.h"
#include "fx/subject/BodyRegion.h"
#include "fx/subject/FaceSearch.h"
#include "fx/subject/FrameRequest.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace fx {

// What the worker asks of the next capture: the face crop's region and the body crops', and
// whether the detector's picture comes along.
struct CaptureWishes {
    float faceRegion[4] = {0.35f, 0.55f, 0.3f, 0.3f};
    float aspect = 16.0f / 9.0f; // of the picture
    bool detectorPicture = true;
    int32_t bodyCount = 0;
    BodyRegion bodyRegions[kMaxPerformers];
};

// One analysed frame as the worker publishes it.
struct SubjectResult {
    std::vector<uint8_t> maskBytes; // maskWidth x maskHeight, bottom row first
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    SubjectInfo info;
    AnalysisSteps steps;
};

// What the worker publishes of an analysed frame besides its mask bytes.
struct AnalysedFrame {
    SubjectInfo info;
    AnalysisSteps steps;
    BodyRegion nextRegions[kMaxPerformers]; // where the next frame's body crops go
    int32_t nextRegionCount = 0;
    bool detectorWanted = false; // the next frame carries the detector's picture
};

// A frame the worker took: the lent bytes (mapped until giveBack) and what they hold.
struct TakenFrame {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    FrameRequest request;
};

class SubjectHandOff {
  public:
    // Render thread.
    // Notes the picture's aspect (the face search follows it); true while the worker is idle.
    bool noteAspect(float aspect);
    // A frame waits for the worker or is being analysed.
    bool occupied();
    // The worker has copied the last lent bytes out (or no worker reads them any more).
    bool lentBytesReturned();
    CaptureWishes wishes();
    // Posts a mapped read-back and wakes the worker; the caller has checked it is not occupied.
    void post(const uint8_t* bytes, size_t length, const FrameRequest& request);
    // A result newer than the last one taken, exchanged into `into`; false when there is none.
    bool takeResult(SubjectResult& into);
    // Offline: until the worker is idle or the deadline passes; false on the deadline.
    bool waitUntilIdle(std::chrono::steady_clock::time_point deadline);
    // Stops the worker's loop; once it is joined, afterStop() forgets what it was doing.
    void requestStop();
    void afterStop();

    // Worker.
    // Sleeps until a frame is posted; false when asked to stop.
    bool take(TakenFrame& frame);
    // The lent bytes are no longer read: the render thread may unmap them.
    void giveBack();
    // The analysed frame's mask, `maskBytes` exchanged with the published buffer, its record, and
    // what the next capture carries.
    void publish(std::vector<uint8_t>& maskBytes, const FrameRequest& analysed, const AnalysedFrame& outcome);
    // The worker is idle again.
    void finishFrame();

  private:
    std::mutex mutex;
    std::condition_variable wakeup;
    std::condition_variable workerDone; // the worker became idle
    bool stopRequested = false;
    bool framePending = false;
    bool workerBusy = false;
    // A frame's bytes in a read-back buffer, mapped until the worker has copied them out.
    const uint8_t* pendingBytes = nullptr;
    size_t pendingLength = 0;
    bool readbackReturned = true;
    FrameRequest pending;
    SubjectResult published;
    uint64_t resultCount = 0;
    uint64_t takenCount = 0;
    FaceSearch faceSearch = FaceSearch::kBoxTop;
    CaptureWishes next;
};

} // namespace fx
