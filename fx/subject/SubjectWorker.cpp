// The subject analyser's worker thread: takes the frame the render thread handed over, analyses
// it without holding the lock, and publishes the mask bytes and the record in one locked step.
#include "fx/core/LogChannel.h"
#include "fx/subject/FaceSearch.h"
#include "fx/subject/Subject.h"
#include "fx/subject/SubjectAnalysis.h"
#include "fx/subject/WorkerSeams.h"
#include "platform/FloatEnvironment.h"
#include "platform/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstring>
#include <memory>

namespace fx {

namespace {

// Shared by every analyser of the process: only the first failed frame is reported.
std::atomic<bool> frameFailureReported{false};

} // namespace

SubjectWorkerSeams& subjectWorkerSeams() {
    static SubjectWorkerSeams seams;
    return seams;
}

void Subject::workerMain() {
    platform::nameCurrentThread("qorfx-subject");
    // Pictures are prepared and results read in one environment whatever the host thread's, which
    // Linux passes on to the threads it starts and Windows does not.
    const platform::StandardFloatEnvironment floats;
    // Everything the thread builds (networks, previous mask, buffers) ends with it.
    std::unique_ptr<SubjectAnalysis> analysis;
    // The frame's bytes, copied out of the render thread's mapped read-back.
    std::vector<uint8_t> frameBytes;
    for (;;) {
        AnalysisFrame frame;
        const uint8_t* lent = nullptr;
        size_t lentLength = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wakeup.wait(lock, [this] { return stopRequested || framePending; });
            if (stopRequested) {
                return;
            }
            lent = pendingBytes;
            lentLength = pendingLength;
            pendingBytes = nullptr;
            frame.width = pendingWidth;
            frame.height = pendingHeight;
            frame.hasFaceCrop = pendingHasFaceCrop;
            std::memcpy(frame.faceRegion, pendingFaceRegion, sizeof frame.faceRegion);
            frame.framing = pendingFraming;
            frame.aspect = pendingAspect;
            frame.hasDetectorPicture = pendingHasDetectorPicture;
            frame.bodyCount = pendingBodyCount;
            std::copy(std::begin(pendingBodyRegions), std::end(pendingBodyRegions), std::begin(frame.bodyRegions));
            framePending = false;
            workerBusy = true;
        }
        try {
            {
                // Out of the lock, so the render thread never waits for the copy; copied or not,
                // the buffer is given back, to be unmapped on the render thread's next frame.
                struct GiveBack {
                    Subject& subject;
                    ~GiveBack() {
                        std::lock_guard<std::mutex> lock(subject.mutex);
                        subject.readbackReturned = true;
                    }
                } giveBack{*this};
                frameBytes.assign(lent, lent + lentLength);
            }
            frame.pixels = frameBytes.data();
            if (const auto beforeFrame = subjectWorkerSeams().beforeFrame.load()) {
                beforeFrame();
            }
            if (!analysis) {
                analysis = std::make_unique<SubjectAnalysis>();
            }
            const SubjectInfo info = analysis->analyse(frame);
            BodyRegion regions[kMaxPerformers];
            const int32_t regionCount = analysis->nextBodyRegions(regions);
            const bool wantsDetection = analysis->wantsDetection();
            {
                std::lock_guard<std::mutex> lock(mutex);
                resultMaskBytes.swap(analysis->maskBytes());
                resultMaskWidth = frame.width;
                resultMaskHeight = frame.height;
                published = info;
                ++resultCount;
                bodyRegionCount = regionCount;
                detectorWanted = wantsDetection;
                std::copy(std::begin(regions), std::end(regions), std::begin(bodyRegions));
                if (info.hasPerson) {
                    faceSearch = nextFaceSearch(faceSearch, frame.hasFaceCrop, info.hasFace);
                    faceSearchRegion(faceSearch, info, aspect, faceRegion);
                }
            }
            if (const auto afterPublish = subjectWorkerSeams().afterPublish.load()) {
                afterPublish(info);
            }
        } catch (...) {
            // The frame is dropped; the render thread keeps showing the last result.
            if (!frameFailureReported.exchange(true)) {
                log("analysis frame skipped (exception)");
            }
        }

        {
            std::lock_guard<std::mutex> lock(mutex);
            workerBusy = false;
        }
        workerDone.notify_all();
    }
}

} // namespace fx
