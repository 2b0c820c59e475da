// --record: what the window shows, read without waiting and encoded on the recorder's thread.
#pragma once

#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"
#include "tools/qorfx-live/FrameCapture.h"
#include "tools/qorfx-live/LiveOptions.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/Recorder.h"

namespace qorfx::live {

struct ShowRecording {
    bool on = false;
    int width = 0;
    int height = 0;
    FrameCapture capture;
    Recorder recorder;
    hosttool::Picture picture;
    double shownAt = 0.0;

    // The window's size, at the monitor's refresh rate.
    bool start(const LiveOptions& options, LiveWindow& window, hosttool::Failure& failure);
    // Hands over the reads that have finished; at the end, every read, waiting for room.
    void collect(bool last);
    // Esc, the end and Ctrl-C alike leave a complete file. A failure here is the show's when the
    // show had none of its own (`ok`), else it is said on the console; returns the show's outcome.
    bool finish(const LiveOptions& options, bool ok, hosttool::Console& console, hosttool::Failure& failure);
};

} // namespace qorfx::live
