// The input of a live show, read on a thread of its own: a file or the built-in clip played in a
// loop at its own rate, or a camera as fast as it delivers. The render thread takes the newest
// picture without ever waiting; a reader that stops (a camera unplugged) leaves the last picture
// and a reason.
#pragma once

#include "tools/host-tool/media/FrameSource.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qorfx::live {

// Opens the input from its start; called again for every loop of a file.
using SourceOpener =
    std::function<bool(std::unique_ptr<hosttool::FrameSource>&, bool& still, hosttool::Failure&)>;

class FrameFeed {
  public:
    enum class Mode {
        Loop,   // a file or clip: each frame handed over when its time comes, from the start again at the end
        Stream, // a camera: each frame as it arrives; the end of the stream ends the feed
    };

    FrameFeed() = default;
    FrameFeed(const FrameFeed&) = delete;
    FrameFeed& operator=(const FrameFeed&) = delete;
    ~FrameFeed();

    // Opens the input on the calling thread (so that a missing input is an error before any
    // window) and reads its first frame, which takeNewest then hands out.
    bool open(SourceOpener opener, Mode mode, hosttool::Failure& failure);
    const hosttool::ClipInfo& info() const { return clip; }
    // Starts the reader thread.
    void start();
    // Asks the reader to stop and joins it.
    void stop();
    // Set while the reader should stop; a blocking read may poll it (an FFmpeg interrupt).
    const std::atomic<bool>& stopRequested() const { return stopping; }

    // The newest frame since the last call, exchanged into `frame`; false when there is none or
    // the reader holds the hand-over for a moment. Never waits.
    bool takeNewest(hosttool::Frame& frame);
    // Why the reader stopped, once, when it has; empty otherwise. Never waits.
    std::string takeEnding();

  private:
    void run();
    // Hands a frame over, replacing one not yet taken.
    void publish(hosttool::Frame& frame);
    void finish(const std::string& reason);
    // Sleeps until `due` or a stop request; false on a stop request.
    bool sleepUntil(std::chrono::steady_clock::time_point due);

    SourceOpener opener;
    Mode mode = Mode::Loop;
    std::unique_ptr<hosttool::FrameSource> source;
    bool still = false;
    hosttool::ClipInfo clip;
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::mutex wakeMutex; // only for sleeping
    std::condition_variable wake;

    std::mutex handOver; // guards the members below
    hosttool::Frame pending;
    bool fresh = false;
    std::string ending;
    bool ended = false;
    bool endingTaken = false;
};

} // namespace qorfx::live
