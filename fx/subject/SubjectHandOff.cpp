#include "fx/subject/SubjectHandOff.h"

#include <algorithm>
#include <iterator>

namespace fx {

bool SubjectHandOff::noteAspect(float aspect) {
    std::lock_guard<std::mutex> lock(mutex);
    next.aspect = aspect;
    return !framePending && !workerBusy;
}

bool SubjectHandOff::occupied() {
    std::lock_guard<std::mutex> lock(mutex);
    return framePending || workerBusy;
}

bool SubjectHandOff::lentBytesReturned() {
    std::lock_guard<std::mutex> lock(mutex);
    return readbackReturned;
}

CaptureWishes SubjectHandOff::wishes() {
    std::lock_guard<std::mutex> lock(mutex);
    return next;
}

void SubjectHandOff::post(const uint8_t* bytes, size_t length, const FrameRequest& request) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingBytes = bytes;
        pendingLength = length;
        readbackReturned = false;
        pending = request;
        framePending = true;
    }
    wakeup.notify_one();
}

bool SubjectHandOff::takeResult(SubjectResult& into) {
    std::lock_guard<std::mutex> lock(mutex);
    if (resultCount == takenCount || published.maskBytes.empty()) {
        return false;
    }
    takenCount = resultCount;
    // The taker's old buffer goes back to the worker, which refills it on its next publish.
    into.maskBytes.swap(published.maskBytes);
    into.maskWidth = published.maskWidth;
    into.maskHeight = published.maskHeight;
    into.info = published.info;
    into.steps = published.steps;
    return true;
}

bool SubjectHandOff::waitUntilIdle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex);
    return workerDone.wait_until(lock, deadline, [this] { return !framePending && !workerBusy; });
}

void SubjectHandOff::requestStop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    wakeup.notify_all();
}

void SubjectHandOff::afterStop() {
    std::lock_guard<std::mutex> lock(mutex);
    workerBusy = false;
    stopRequested = false;
    framePending = false;
    pendingBytes = nullptr;
    readbackReturned = true; // no worker reads the lent buffer any more
}

bool SubjectHandOff::take(TakenFrame& frame) {
    std::unique_lock<std::mutex> lock(mutex);
    wakeup.wait(lock, [this] { return stopRequested || framePending; });
    if (stopRequested) {
        return false;
    }
    frame.bytes = pendingBytes;
    frame.length = pendingLength;
    frame.request = pending;
    pendingBytes = nullptr;
    framePending = false;
    workerBusy = true;
    return true;
}

void SubjectHandOff::giveBack() {
    std::lock_guard<std::mutex> lock(mutex);
    readbackReturned = true;
}

void SubjectHandOff::publish(std::vector<uint8_t>& maskBytes, const FrameRequest& analysed,
                             const AnalysedFrame& outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    published.maskBytes.swap(maskBytes);
    published.maskWidth = analysed.width;
    published.maskHeight = analysed.height;
    published.info = outcome.info;
    published.steps = outcome.steps;
    ++resultCount;
    next.bodyCount = outcome.nextRegionCount;
    next.detectorPicture = outcome.detectorWanted;
    std::copy(std::begin(outcome.nextRegions), std::end(outcome.nextRegions), std::begin(next.bodyRegions));
    if (outcome.info.hasPerson) {
        faceSearch = nextFaceSearch(faceSearch, analysed.hasFaceCrop, outcome.info.hasFace);
        faceSearchRegion(faceSearch, outcome.info, next.aspect, next.faceRegion);
    }
}

void SubjectHandOff::finishFrame() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        workerBusy = false;
    }
    workerDone.notify_all();
}

} // namespace fx
