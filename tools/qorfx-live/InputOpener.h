// What a show plays: a camera through FFmpeg's device layer (V4L2), a video file or image sequence,
// or the built-in clip.
#pragma once

#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/LiveOptions.h"

#include <atomic>

namespace qorfx::live {

// An opener for the input the options name, and how it is fed. A camera's blocking reads end when
// `stop` is set.
SourceOpener inputOpener(const LiveOptions& options, const std::atomic<bool>& stop, FrameFeed::Mode& mode);

} // namespace qorfx::live
