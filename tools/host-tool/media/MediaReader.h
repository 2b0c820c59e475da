// Reads a video file, an image sequence (a name with a printf number such as "f%04d.png") or a
// still image with the FFmpeg libraries, and hands out RGBA pictures at the first frame's size.
#pragma once

#include "tools/host-tool/media/AvSupport.h"
#include "tools/host-tool/media/FrameSource.h"

#include <string>

namespace qorfx::hosttool {

class MediaReader : public FrameSource {
  public:
    // `pictureRate` is the rate of image sequences and still images; video files carry their own.
    bool open(const std::string& path, Rational pictureRate, Failure& failure);
    // Opens `path` with the given input format (a device such as V4L2) and options; messages name
    // the input as `shownName`. `interrupt`, when given, lets another thread end a blocking read.
    bool openInput(const std::string& path, const std::string& shownName, const AVInputFormat* inputFormat,
                   AVDictionary** options, const AVIOInterruptCB* interrupt, Failure& failure);
    // After openInput: finds the video stream and opens its decoder.
    bool openStream(Rational pictureRate, Failure& failure);
    const ClipInfo& info() const override { return clip; }
    bool next(Frame& frame, Failure& failure) override;
    // True for a single picture (a still image), known after open.
    bool isStill() const { return still; }

  private:
    bool receive(Frame& frame, bool& got, Failure& failure);
    void noteReached(const AVPacket& read);
    bool convert(const AVFrame& decoded, Frame& frame, Failure& failure);

    std::string path;
    std::string shown; // the input as messages name it
    std::string probeTrouble;
    FormatInputPtr format;
    CodecPtr decoder;
    AvFramePtr decoded;
    PacketPtr packet;
    ScalerPtr scaler;
    int streamIndex = -1;
    AVRational timeBase{1, 25};
    ClipInfo clip;
    bool still = false;
    bool draining = false;
    int64_t firstPts = AV_NOPTS_VALUE;
    int64_t delivered = 0;
    // The duration the container's header declares (0 when unknown or only estimated) and the end
    // of the packets read so far, over all streams, both in seconds from the file's start.
    double declaredSeconds = 0.0;
    double reachedSeconds = 0.0;
    double lastTime = 0.0;
};

} // namespace qorfx::hosttool
