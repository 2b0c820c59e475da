#include "tools/qorfx-live/ShowRecording.h"

#include "tools/host-tool/media/MediaFiles.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace qorfx::live {

namespace {

hosttool::Rational recordingRate(double refresh) {
    const double rounded = std::round(refresh);
    if (std::abs(refresh - rounded) < 0.01) {
        return {static_cast<int>(rounded), 1};
    }
    return {static_cast<int>(std::lround(refresh * 1000)), 1000};
}

} // namespace

bool ShowRecording::start(const LiveOptions& options, LiveWindow& window, hosttool::Failure& failure) {
    on = true;
    window.framebufferSize(width, height);
    return recorder.start(options.record, options.codec, width, height, recordingRate(window.refreshRate()),
                          options.overwrite, failure);
}

void ShowRecording::collect(bool last) {
    while (capture.take(picture, shownAt, last)) {
        recorder.offer(std::move(picture), shownAt, last);
    }
}

bool ShowRecording::finish(const LiveOptions& options, bool ok, hosttool::Console& console,
                           hosttool::Failure& failure) {
    collect(true);
    hosttool::Failure recordFailure;
    if (recorder.finish(recordFailure)) {
        std::printf("recorded %s: %lld frames, %lld dropped\n", hosttool::inQuotes(options.record).c_str(),
                    static_cast<long long>(recorder.written()),
                    static_cast<long long>(recorder.dropped() + capture.dropped()));
    } else if (ok) {
        failure = recordFailure;
        ok = false;
    } else {
        console.error(recordFailure.message);
    }
    capture.release();
    return ok;
}

} // namespace qorfx::live
