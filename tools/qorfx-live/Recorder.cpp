#include "tools/qorfx-live/Recorder.h"

#include "tools/host-tool/media/MediaWriter.h"

#include <cmath>

namespace qorfx::live {

Recorder::~Recorder() {
    if (encoder.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
            abandoning = true;
        }
        changed.notify_all();
        encoder.join();
    }
}

bool Recorder::check(const std::string& path, const std::string& codec, bool overwrite,
                     hosttool::Failure& failure) {
    return hosttool::checkOutput(path, codec, overwrite, failure);
}

bool Recorder::start(const std::string& path, const std::string& codec, int width, int height,
                     hosttool::Rational rate, bool overwrite, hosttool::Failure& failure) {
    try {
        encoder = std::thread(&Recorder::encodeLoop, this, path, codec, width, height, rate, overwrite);
    } catch (const std::system_error& e) {
        return hosttool::fail(failure, hosttool::ExitCode::Output,
                              "cannot record " + hosttool::inQuotes(path) +
                                  ": cannot start a thread: " + e.what());
    }
    return true;
}

bool Recorder::offer(hosttool::Picture&& picture, double seconds, bool wait) {
    std::unique_lock<std::mutex> lock(mutex);
    if (wait) {
        changed.wait(lock, [this] { return failed || queue.size() < kQueueFrames; });
    }
    if (failed) {
        ++framesDropped;
        return false;
    }
    hosttool::Frame frame;
    frame.picture = std::move(picture);
    frame.time = seconds;
    if (queue.size() >= kQueueFrames) {
        // It waits for the next place in place of the frame that waited there: the newest frame
        // is never the one lost, so the file ends on the show's last frame however it was offered.
        framesDropped += latestWaiting ? 1 : 0;
        latest = std::move(frame);
        latestWaiting = true;
        return false;
    }
    queue.push_back(std::move(frame));
    lock.unlock();
    changed.notify_all();
    return true;
}

void Recorder::encodeLoop(const std::string& path, const std::string& codec, int width, int height,
                          hosttool::Rational rate, bool overwrite) {
    hosttool::MediaWriter writer;
    hosttool::Failure failure;
    bool ok = writer.open(path, codec, width, height, rate, overwrite, failure);
    hosttool::Frame frame;
    bool first = true;
    double start = 0.0;
    int64_t slots = 0; // frames of the file written so far
    bool lastLeftOut = false;
    while (ok) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return ending || !queue.empty(); });
            if (abandoning || queue.empty()) {
                break;
            }
            frame = std::move(queue.front());
            queue.pop_front();
            if (latestWaiting) {
                queue.push_back(std::move(latest));
                latestWaiting = false;
            }
        }
        changed.notify_all();
        if (first) {
            start = frame.time;
            first = false;
        }
        // The file's frames up to this one's time show it, as one encoded frame that lasts; a frame
        // shown sooner than the file's next frame is left out.
        const auto due = static_cast<int64_t>(std::floor((frame.time - start) * rate.value())) + 1;
        lastLeftOut = due <= slots;
        if (!lastLeftOut) {
            ok = writer.write(frame.picture, failure, due - slots);
            slots = due;
        }
    }
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        abandoned = abandoning;
    }
    if (ok && !abandoned) {
        // The show's last frame ends the file, even one shown sooner than the file's next frame.
        ok = (!lastLeftOut || writer.write(frame.picture, failure)) && writer.finish(failure) &&
             writer.commit(failure);
    }
    if (!ok || abandoned) {
        writer.abandon();
    }
    std::lock_guard<std::mutex> lock(mutex);
    framesWritten = ok && !abandoned ? writer.framesWritten() : 0;
    if (!ok) {
        failed = true;
        encoderFailure = failure;
        framesDropped += static_cast<int64_t>(queue.size()) + (latestWaiting ? 1 : 0);
        queue.clear();
        latestWaiting = false;
    }
    changed.notify_all();
}

bool Recorder::finish(hosttool::Failure& failure) {
    if (!encoder.joinable()) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    changed.notify_all();
    encoder.join();
    std::lock_guard<std::mutex> lock(mutex);
    if (failed) {
        failure = encoderFailure;
        return false;
    }
    return true;
}

} // namespace qorfx::live
