// Writes what the window shows to a file while the show runs, on a thread of its own: frames wait
// in a short queue, and a frame that finds the queue full waits beside it for the next place, in
// place of the one that waited there (which is dropped and counted), so the encoder never holds up
// the window. The file has a constant rate; each frame lasts until the next one was
// shown, so the recording plays at the show's speed whatever rate the show kept, and it ends on the
// show's last frame.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace qorfx::live {

class Recorder {
  public:
    static constexpr size_t kQueueFrames = 8;

    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Abandons an unfinished recording: nothing appears under its name.
    ~Recorder();

    // Checks the file name and codec before the show (as qorfx-render checks its output).
    static bool check(const std::string& path, const std::string& codec, bool overwrite,
                      hosttool::Failure& failure);
    // Starts the encoder thread; frames of `width` x `height` at `rate` follow.
    bool start(const std::string& path, const std::string& codec, int width, int height,
               hosttool::Rational rate, bool overwrite, hosttool::Failure& failure);
    // Hands over a frame shown `seconds` into the show; false when the queue is full (the frame
    // waits beside it until a newer one takes its place) or the encoder failed (dropped). With
    // `wait` it waits for room instead.
    bool offer(hosttool::Picture&& picture, double seconds, bool wait = false);
    // Encodes what is queued, completes the file and puts it in place; the encoder's failure, if any.
    bool finish(hosttool::Failure& failure);
    int64_t written() const { return framesWritten; }
    int64_t dropped() const { return framesDropped; }

  private:
    void encodeLoop(const std::string& path, const std::string& codec, int width, int height,
                    hosttool::Rational rate, bool overwrite);

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<hosttool::Frame> queue;
    hosttool::Frame latest; // the newest frame, turned away by a full queue
    bool latestWaiting = false;
    bool ending = false;
    bool abandoning = false;
    bool failed = false;
    hosttool::Failure encoderFailure;
    std::thread encoder;
    int64_t framesWritten = 0; // after finish
    int64_t framesDropped = 0;
};

} // namespace qorfx::live
