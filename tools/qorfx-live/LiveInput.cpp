#include "tools/qorfx-live/LiveInput.h"

#include "tools/qorfx-live/InputOpener.h"

namespace qorfx::live {

bool LiveInput::open(const LiveOptions& options, hosttool::Failure& failure) {
    auto next = std::make_unique<FrameFeed>();
    FrameFeed::Mode mode = FrameFeed::Mode::Loop;
    if (!next->open(inputOpener(options, next->stopRequested(), mode), mode, failure)) {
        return false;
    }
    if (feed) {
        feed->stop();
    }
    feed = std::move(next);
    description = !options.camera.empty()  ? "camera " + options.camera
                  : !options.input.empty() ? options.input
                                           : "the built-in clip";
    return true;
}

} // namespace qorfx::live
