// The subject analyser's worker thread: takes the frame the render thread posted, analyses it
// without holding the lock, and publishes the mask bytes and the record through the hand-off.
#include "fx/core/LogChannel.h"
#include "fx/subject/Subject.h"
#include "fx/subject/SubjectAnalysis.h"
#include "fx/subject/SubjectWorkerSeams.h"
#include "platform/FloatEnvironment.h"
#include "platform/ThreadName.h"

#include <atomic>
#include <memory>
#include <vector>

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
    TakenFrame taken;
    while (handOff.take(taken)) {
        try {
            analyseTaken(taken, frameBytes, analysis);
        } catch (...) {
            // The frame is dropped; the render thread keeps showing the last result.
            if (!frameFailureReported.exchange(true)) {
                log("analysis frame skipped (exception)");
            }
        }
        handOff.finishFrame();
    }
}

void Subject::analyseTaken(const TakenFrame& taken, std::vector<uint8_t>& frameBytes,
                           std::unique_ptr<SubjectAnalysis>& analysis) {
    {
        // Out of the lock, so the render thread never waits for the copy; copied or not, the
        // buffer is given back, to be unmapped on the render thread's next frame.
        struct GiveBack {
            SubjectHandOff& handOff;
            ~GiveBack() { handOff.giveBack(); }
        } giveBack{handOff};
        frameBytes.assign(taken.bytes, taken.bytes + taken.length);
    }
    AnalysisFrame frame;
    static_cast<FrameRequest&>(frame) = taken.request;
    frame.pixels = frameBytes.data();
    subjectWorkerSeams().runBeforeFrame();
    if (!analysis) {
        analysis = std::make_unique<SubjectAnalysis>();
    }
    AnalysedFrame outcome;
    outcome.info = analysis->analyse(frame);
    outcome.steps = analysis->steps();
    outcome.nextRegionCount = analysis->nextBodyRegions(outcome.nextRegions);
    outcome.detectorWanted = analysis->wantsDetection();
    handOff.publish(analysis->maskBytes(), frame, outcome);
    if (const auto afterPublish = subjectWorkerSeams().afterPublish.load()) {
        afterPublish(outcome.info);
    }
}

} // namespace fx
