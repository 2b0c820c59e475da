// What a show plays, opened from the options and switched while it runs (the control window's
// input): the new input is opened first, so a failure leaves the old one playing.
#pragma once

#include "tools/qorfx-live/FrameFeed.h"
#include "tools/qorfx-live/LiveOptions.h"

#include <memory>
#include <string>

namespace qorfx::live {

struct LiveInput {
    std::unique_ptr<FrameFeed> feed;
    std::string description; // "the built-in clip", a file's name, "camera /dev/video0"

    // Opens what `options` name (--camera, INPUT or neither) and stops the input before, if any;
    // the new feed is not started yet.
    bool open(const LiveOptions& options, hosttool::Failure& failure);
};

} // namespace qorfx::live
