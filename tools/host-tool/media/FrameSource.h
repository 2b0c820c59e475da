// Where frames come from: a media file or the built-in clip.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/Picture.h"

namespace qorfx::hosttool {

// What a source knows before its first frame.
struct ClipInfo {
    int width = 0;
    int height = 0;
    Rational rate;
    int64_t expectedFrames = 0; // 0 when unknown
};

class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual const ClipInfo& info() const = 0;
    // The next frame; false at the end of the clip, or with `failure` filled on an error.
    virtual bool next(Frame& frame, Failure& failure) = 0;
};

} // namespace qorfx::hosttool
