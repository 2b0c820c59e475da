// Encodes pictures into a video file with the FFmpeg libraries: the codec named (VideoCodecs.h), or
// H.264 in any container that takes it (the container comes from the file name), otherwise the
// container's own video codec.
#pragma once

#include "tools/host-tool/media/AvSupport.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/Picture.h"

#include <string>

namespace qorfx::hosttool {

// True when the name's extension gives a container that holds video and writes one file.
bool checkVideoContainer(const std::string& path, Failure& failure);

class VideoWriter {
  public:
    VideoWriter() = default;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;
    ~VideoWriter();

    // `codec` names one of VideoCodecs.h, or is empty for the container's default.
    bool open(const std::string& path, int width, int height, Rational rate, const std::string& codec,
              Failure& failure);
    // The picture lasts `frames` frames of the rate (one encoded frame, shown that long).
    bool write(const Picture& picture, int64_t frames, Failure& failure);
    // Flushes the encoder and completes the file under its temporary name.
    bool finish(Failure& failure);
    // Renames the completed file into place.
    bool commit(Failure& failure);
    // Stops and removes the temporary file.
    void abandon();

  private:
    struct Encoding; // what open chose: codec, coded size, YUV or not
    static void chooseCodec(const AVOutputFormat& container, const std::string& codecName,
                            Encoding& encoding);
    // The steps of open, in order; each failure abandons the file.
    bool allocate(const AVCodec& codec, Failure& failure);
    void describeEncoder(Encoding& encoding, int width, int height, Rational rate);
    bool startEncoder(const Encoding& encoding, Failure& failure);
    bool prepareFrame(const Encoding& encoding, Failure& failure);
    bool prepareScaler(const Encoding& encoding, int width, int height, Failure& failure);
    bool startFile(const std::string& path, Failure& failure);
    bool encode(const AVFrame* frame, Failure& failure);
    bool problem(const std::string& reason, Failure& failure);
    void close();

    OutputFile file;
    AVFormatContext* muxer = nullptr;
    AVStream* stream = nullptr;
    CodecPtr encoder;
    AvFramePtr frame;
    PacketPtr packet;
    ScalerPtr scaler;
    Picture overBlack; // the frame put over black, for codecs without alpha
    bool keepsAlpha = false;
    int64_t written = 0;
};

} // namespace qorfx::hosttool
