#include "tools/qorfx-live/FrameFeed.h"

#include <utility>

namespace qorfx::live {

using hosttool::ExitCode;
using hosttool::Failure;
using Clock = std::chrono::steady_clock;

FrameFeed::~FrameFeed() {
    stop();
}

bool FrameFeed::open(SourceOpener open, Mode feedMode, Failure& failure) {
    opener = std::move(open);
    mode = feedMode;
    if (!opener(source, still, failure)) {
        return false;
    }
    clip = source->info();
    if (!source->next(pending, failure)) {
        return failure.code != ExitCode::Ok ||
               hosttool::fail(failure, ExitCode::Input, "the input holds no frames");
    }
    fresh = true;
    return true;
}

void FrameFeed::start() {
    if (!reader.joinable() && source) {
        reader = std::thread([this] { run(); });
    }
}

void FrameFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        stopping = true;
    }
    wake.notify_all();
    if (reader.joinable()) {
        reader.join();
    }
}

bool FrameFeed::sleepUntil(Clock::time_point due) {
    std::unique_lock<std::mutex> lock(wakeMutex);
    return !wake.wait_until(lock, due, [this] { return stopping.load(); });
}

void FrameFeed::run() {
    if (still) {
        return; // the one picture stays on show
    }
    const double frameSeconds = 1.0 / clip.rate.value();
    // Clip time 0 was handed over by open, just now.
    Clock::time_point origin = Clock::now();
    double loopStart = 0.0; // clip time of the current loop's start, in seconds of playing
    double lastTime = 0.0;
    int64_t framesThisLoop = 1;
    hosttool::Frame frame;
    while (!stopping) {
        Failure failure;
        if (!source->next(frame, failure)) {
            if (failure.code != ExitCode::Ok) {
                finish(failure.message);
                return;
            }
            if (mode == Mode::Stream) {
                finish("the input ended");
                return;
            }
            if (framesThisLoop == 0) {
                finish("the input holds no frames any more");
                return;
            }
            loopStart += lastTime + frameSeconds;
            framesThisLoop = 0;
            source.reset();
            bool ignored = false;
            if (!opener(source, ignored, failure)) {
                finish(failure.message);
                return;
            }
            continue;
        }
        ++framesThisLoop;
        lastTime = frame.time;
        if (mode == Mode::Loop) {
            const auto due = origin + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(loopStart + frame.time));
            // Reading fell behind by more than a frame: play on from here rather than rush.
            const auto now = Clock::now();
            if (now > due + std::chrono::duration<double>(frameSeconds)) {
                origin += now - due;
            } else if (!sleepUntil(due)) {
                return;
            }
        }
        publish(frame);
    }
}

void FrameFeed::publish(hosttool::Frame& frame) {
    std::lock_guard<std::mutex> lock(handOver);
    std::swap(pending, frame);
    fresh = true;
}

void FrameFeed::finish(const std::string& reason) {
    std::lock_guard<std::mutex> lock(handOver);
    ending = reason;
    ended = true;
}

bool FrameFeed::takeNewest(hosttool::Frame& frame) {
    std::unique_lock<std::mutex> lock(handOver, std::try_to_lock);
    if (!lock.owns_lock() || !fresh) {
        return false;
    }
    std::swap(frame, pending);
    fresh = false;
    return true;
}

std::string FrameFeed::takeEnding() {
    std::unique_lock<std::mutex> lock(handOver, std::try_to_lock);
    if (!lock.owns_lock() || !ended || endingTaken) {
        return {};
    }
    endingTaken = true;
    return ending;
}

} // namespace qorfx::live
