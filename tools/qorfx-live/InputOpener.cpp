#include "tools/qorfx-live/InputOpener.h"

#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/MediaReader.h"
#include "tools/host-tool/media/SyntheticClip.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace qorfx::live {

using hosttool::ExitCode;
using hosttool::Failure;

namespace {

// A camera keeps its own rate; the rate here is only the reader's guess for a device that gives none.
constexpr hosttool::Rational kCameraRate{30, 1};
// Image sequences play at this rate, as in qorfx-render.
constexpr hosttool::Rational kPictureRate{25, 1};

int interruptRequested(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

bool openCamera(const std::string& device, const std::atomic<bool>& stop,
                std::unique_ptr<hosttool::FrameSource>& source, Failure& failure) {
    avdevice_register_all();
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    const std::string shown = "camera " + hosttool::inQuotes(device);
    if (v4l2 == nullptr) {
        return hosttool::fail(failure, ExitCode::Input,
                              "cannot open " + shown + ": this FFmpeg has no V4L2 input");
    }
    const AVIOInterruptCB interrupt{&interruptRequested, const_cast<std::atomic<bool>*>(&stop)};
    auto reader = std::make_unique<hosttool::MediaReader>();
    if (!reader->openInput(device, shown, v4l2, nullptr, &interrupt, failure) ||
        !reader->openStream(kCameraRate, failure)) {
        return false;
    }
    source = std::move(reader);
    return true;
}

} // namespace

SourceOpener inputOpener(const LiveOptions& options, const std::atomic<bool>& stop, FrameFeed::Mode& mode) {
    if (!options.camera.empty()) {
        mode = FrameFeed::Mode::Stream;
        return [device = options.camera, &stop](std::unique_ptr<hosttool::FrameSource>& source, bool& still,
                                                Failure& failure) {
            still = false;
            return openCamera(device, stop, source, failure);
        };
    }
    mode = FrameFeed::Mode::Loop;
    if (!options.input.empty()) {
        return [path = options.input](std::unique_ptr<hosttool::FrameSource>& source, bool& still,
                                      Failure& failure) {
            return hosttool::openMediaFile(path, kPictureRate, source, still, failure);
        };
    }
    const int width = options.outputWidth > 0 ? options.outputWidth : hosttool::SyntheticClip::kDefaultWidth;
    const int height =
        options.outputHeight > 0 ? options.outputHeight : hosttool::SyntheticClip::kDefaultHeight;
    return [width, height](std::unique_ptr<hosttool::FrameSource>& source, bool& still, Failure&) {
        still = false;
        source = std::make_unique<hosttool::SyntheticClip>(width, height);
        return true;
    };
}

} // namespace qorfx::live
