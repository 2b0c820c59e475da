// What qorfx-render takes from a media library, in declarations free of its types. The Linux
// build has FFmpeg: video files, image sequences and stills in, video or PNG out. The Windows build
// has none (Debian ships no FFmpeg for mingw-w64): the built-in clip in, PNG out.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/FrameSource.h"
#include "tools/host-tool/media/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qorfx::hosttool {

// Keeps the library's own diagnostics off stderr. Call once before using it.
void captureLibraryLog();

// A video file, an image sequence or a still image as a frame source; `still` is set for a single
// picture.
bool openMediaFile(const std::string& path, Rational pictureRate, std::unique_ptr<FrameSource>& source,
                   bool& still, Failure& failure);

// A video file being written.
class VideoOutput {
  public:
    virtual ~VideoOutput() = default;
    // The picture lasts `frames` frames of the file's rate.
    virtual bool write(const Picture& picture, int64_t frames, Failure& failure) = 0;
    // Completes the file under its temporary name.
    virtual bool finish(Failure& failure) = 0;
    // Renames the completed file into place.
    virtual bool commit(Failure& failure) = 0;
    // Stops and removes the temporary file.
    virtual void abandon() = 0;
};

// True when the name's extension gives a container that this build writes video into, and it holds
// the codec named (empty: the container's default) with an encoder this build has.
bool checkVideoOutput(const std::string& path, const std::string& codec, Failure& failure);

// The codecs this build writes, one line each, for --help; empty when it writes no video.
std::string videoCodecList();

// Opens a video file for writing with the codec named (empty: the container's default); nullptr,
// with `failure` filled, when it cannot.
std::unique_ptr<VideoOutput> openVideoOutput(const std::string& path, int width, int height, Rational rate,
                                             const std::string& codec, Failure& failure);

// Output names: ends in .png (any case); holds one printf frame number ("%d", "%04d"); the name of
// frame `number` of such a pattern.
bool isPngName(const std::string& path);
bool hasFrameNumber(const std::string& path);
std::string frameFileName(const std::string& pattern, int64_t number);

} // namespace qorfx::hosttool
