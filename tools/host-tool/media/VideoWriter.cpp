#include "tools/host-tool/media/VideoWriter.h"

#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/VideoCodecs.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace qorfx::hosttool {

namespace {

const AVOutputFormat* containerFor(const std::string& path) {
    return av_guess_format(nullptr, path.c_str(), nullptr);
}

bool offers(const AVCodec& codec, AVPixelFormat format) {
    for (const AVPixelFormat* f = codec.pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == format) {
            return true;
        }
    }
    return false;
}

// 4:2:0 plays everywhere but needs even sizes; odd sizes keep their size with 4:4:4.
AVPixelFormat pixelFormatFor(const AVCodec& codec, int width, int height) {
    const bool even = width % 2 == 0 && height % 2 == 0;
    for (const AVPixelFormat wanted : {even ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV444P}) {
        if (offers(codec, wanted)) {
            return wanted;
        }
    }
    if (codec.pix_fmts == nullptr) {
        return AV_PIX_FMT_YUV420P;
    }
    return avcodec_find_best_pix_fmt_of_list(codec.pix_fmts, AV_PIX_FMT_RGBA, 0, nullptr);
}

} // namespace

bool checkVideoContainer(const std::string& path, Failure& failure) {
    const AVOutputFormat* container = containerFor(path);
    if (container == nullptr || container->video_codec == AV_CODEC_ID_NONE) {
        return fail(failure, ExitCode::Usage,
                    "cannot write " + inQuotes(path) +
                        ": no video container is known for its name (use .mp4, .mkv, .mov, .png or a %d.png "
                        "pattern)");
    }
    if ((container->flags & AVFMT_NOFILE) != 0) {
        return fail(failure, ExitCode::Usage,
                    "cannot write " + inQuotes(path) +
                        ": pictures are written as PNG (use .png or a %d.png pattern)");
    }
    return true;
}

bool checkVideoOutput(const std::string& path, const std::string& codec, Failure& failure) {
    return checkVideoContainer(path, failure) && checkVideoCodec(path, codec, failure);
}

std::string videoCodecList() {
    return videoCodecHelp();
}

VideoWriter::~VideoWriter() {
    abandon();
}

bool VideoWriter::problem(const std::string& reason, Failure& failure) {
    abandon();
    return fail(failure, ExitCode::Output, "cannot write " + inQuotes(file.finalPath()) + ": " + reason);
}

// The codec chosen and the size it codes: the picture's, padded to the codec's step.
struct VideoWriter::Encoding {
    const VideoCodec* entry = nullptr; // null: the container's own codec
    const AVCodec* codec = nullptr;    // null: this FFmpeg lacks the encoder
    int codedWidth = 0;
    int codedHeight = 0;
    bool yuv = false; // set once the pixel format is chosen
};

// Without a codec named: H.264 where the container takes it, else the container's own.
void VideoWriter::chooseCodec(const AVOutputFormat& container, const std::string& codecName,
                              Encoding& encoding) {
    const VideoCodec* named = findVideoCodec(codecName);
    const bool takesH264 = avformat_query_codec(&container, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) == 1;
    encoding.entry = named != nullptr ? named : takesH264 ? defaultVideoCodec() : nullptr;
    encoding.codec = encoding.entry != nullptr ? avcodec_find_encoder_by_name(encoding.entry->encoder)
                                               : avcodec_find_encoder(container.video_codec);
}

namespace {

int paddedTo(int size, int step) {
    return (size + step - 1) / step * step;
}

} // namespace

bool VideoWriter::open(const std::string& path, int width, int height, Rational rate,
                       const std::string& codecName, Failure& failure) {
    abandon();
    file.prepare(path);
    if (!checkVideoContainer(path, failure) || !checkVideoCodec(path, codecName, failure)) {
        return false;
    }
    const AVOutputFormat* container = containerFor(path);
    const int error =
        avformat_alloc_output_context2(&muxer, container, nullptr, file.temporaryPath().c_str());
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    Encoding encoding;
    chooseCodec(*container, codecName, encoding);
    if (encoding.codec == nullptr) {
        return problem(
            std::string("this FFmpeg has no encoder for ") +
                (encoding.entry != nullptr ? encoding.entry->name : avcodec_get_name(container->video_codec)),
            failure);
    }
    keepsAlpha = encoding.entry != nullptr && encoding.entry->alpha;
    const int step = encoding.entry != nullptr ? encoding.entry->sizeStep : 1;
    encoding.codedWidth = paddedTo(width, step);
    encoding.codedHeight = paddedTo(height, step);
    if (!allocate(*encoding.codec, failure)) {
        return false;
    }
    describeEncoder(encoding, width, height, rate);
    return startEncoder(encoding, failure) && prepareFrame(encoding, failure) &&
           prepareScaler(encoding, width, height, failure) && startFile(path, failure);
}

bool VideoWriter::allocate(const AVCodec& codec, Failure& failure) {
    stream = avformat_new_stream(muxer, nullptr);
    encoder.reset(avcodec_alloc_context3(&codec));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (stream == nullptr || !encoder || !frame || !packet) {
        return problem("out of memory", failure);
    }
    return true;
}

void VideoWriter::describeEncoder(Encoding& encoding, int width, int height, Rational rate) {
    const VideoCodec* entry = encoding.entry;
    encoder->width = encoding.codedWidth;
    encoder->height = encoding.codedHeight;
    encoder->pix_fmt = entry != nullptr && entry->pixelFormat != AV_PIX_FMT_NONE
                           ? entry->pixelFormat
                           : pixelFormatFor(*encoding.codec, width, height);
    encoder->time_base = AVRational{rate.den, rate.num};
    encoder->framerate = AVRational{rate.num, rate.den};
    encoding.yuv = (av_pix_fmt_desc_get(encoder->pix_fmt)->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    if (encoding.yuv) {
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_range = AVCOL_RANGE_MPEG;
    }
    if ((muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
}

bool VideoWriter::startEncoder(const Encoding& encoding, Failure& failure) {
    const VideoCodec* entry = encoding.entry;
    AVDictionary* codecOptions = nullptr;
    if (entry != nullptr) {
        av_dict_parse_string(&codecOptions, entry->options, "=", ":", 0);
        if (std::string(entry->encoder) == "hap") {
            av_dict_set_int(&codecOptions, "chunks", hapChunkCount(encoding.codedWidth, encoding.codedHeight),
                            0);
        }
    }
    const int error = avcodec_open2(encoder.get(), encoding.codec, &codecOptions);
    // An option left over is one this encoder does not know.
    const bool unknownOption = error >= 0 && av_dict_count(codecOptions) > 0;
    av_dict_free(&codecOptions);
    if (error < 0 || unknownOption) {
        return problem(
            std::string("cannot start the ") + encoding.codec->name + " encoder: " +
                (unknownOption ? std::string("it lacks an option this codec needs") : avReason(error)),
            failure);
    }
    avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;
    return true;
}

bool VideoWriter::prepareFrame(const Encoding& encoding, Failure& failure) {
    frame->format = encoder->pix_fmt;
    frame->width = encoding.codedWidth;
    frame->height = encoding.codedHeight;
    // Some encoders (ProRes) write the frame's colour description into the stream, not the context's.
    frame->color_primaries = encoder->color_primaries;
    frame->color_trc = encoder->color_trc;
    frame->colorspace = encoder->colorspace;
    frame->color_range = encoder->color_range;
    const int error = av_frame_get_buffer(frame.get(), 0);
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    return true;
}

bool VideoWriter::prepareScaler(const Encoding& encoding, int width, int height, Failure& failure) {
    scaler.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, encoder->pix_fmt,
                                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr,
                                nullptr));
    if (!scaler) {
        return problem(std::string("cannot convert RGBA to ") + av_get_pix_fmt_name(encoder->pix_fmt),
                       failure);
    }
    if (encoding.yuv) {
        // Full-range RGB to BT.709 limited range, as tagged on the encoder.
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool VideoWriter::startFile(const std::string& path, Failure& failure) {
    int error = avio_open(&muxer->pb, file.temporaryPath().c_str(), AVIO_FLAG_WRITE);
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    AVDictionary* options = nullptr;
    if (av_match_ext(path.c_str(), "mp4,mov,m4v") != 0) {
        av_dict_set(&options, "movflags", "+faststart", 0); // playable while downloading
    }
    error = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    return true;
}

bool VideoWriter::write(const Picture& picture, int64_t frames, Failure& failure) {
    int error = av_frame_make_writable(frame.get());
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    const Picture* source = &picture;
    if (!keepsAlpha) {
        // Over black: what a host shows of a transparent picture on an empty layer.
        overBlack.width = picture.width;
        overBlack.height = picture.height;
        overBlack.rgba.resize(picture.rgba.size());
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            const unsigned a = picture.rgba[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                overBlack.rgba[i + c] = static_cast<uint8_t>((picture.rgba[i + c] * a + 127) / 255);
            }
            overBlack.rgba[i + 3] = 255;
        }
        source = &overBlack;
    }
    if (frame->width != picture.width || frame->height != picture.height) {
        // Padding for the codec's block size (HAP's, whose frames are packed RGBA) stays transparent black.
        std::memset(frame->data[0], 0, static_cast<size_t>(frame->linesize[0]) * frame->height);
    }
    const uint8_t* planes[4] = {source->rgba.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {source->width * 4, 0, 0, 0};
    sws_scale(scaler.get(), planes, sourceStride, 0, source->height, frame->data, frame->linesize);
    frame->pts = written;
    written += frames;
    return encode(frame.get(), failure);
}

bool VideoWriter::encode(const AVFrame* picture, Failure& failure) {
    int error = avcodec_send_frame(encoder.get(), picture);
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    for (;;) {
        error = avcodec_receive_packet(encoder.get(), packet.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
            return true;
        }
        if (error < 0) {
            return problem(avReason(error), failure);
        }
        // Every frame lasts one tick; without it the last frame gets no length and MP4 drops it.
        if (packet->duration == 0) {
            packet->duration = 1;
        }
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if ((error = av_interleaved_write_frame(muxer, packet.get())) < 0) {
            return problem(avReason(error), failure);
        }
    }
}

bool VideoWriter::finish(Failure& failure) {
    if (!encode(nullptr, failure)) {
        return false;
    }
    int error = av_write_trailer(muxer);
    if (error < 0) {
        return problem(avReason(error), failure);
    }
    if ((error = avio_closep(&muxer->pb)) < 0) {
        return problem(avReason(error), failure);
    }
    close();
    return true;
}

bool VideoWriter::commit(Failure& failure) {
    return file.commit(failure);
}

void VideoWriter::close() {
    if (muxer != nullptr) {
        if (muxer->pb != nullptr) {
            avio_closep(&muxer->pb);
        }
        avformat_free_context(muxer);
        muxer = nullptr;
    }
    stream = nullptr;
    encoder.reset();
    frame.reset();
    packet.reset();
    scaler.reset();
    written = 0;
}

void VideoWriter::abandon() {
    close();
    file.discard();
}

namespace {

class FfmpegVideoOutput : public VideoOutput {
  public:
    bool write(const Picture& picture, int64_t frames, Failure& failure) override {
        return writer.write(picture, frames, failure);
    }
    bool finish(Failure& failure) override { return writer.finish(failure); }
    bool commit(Failure& failure) override { return writer.commit(failure); }
    void abandon() override { writer.abandon(); }

    VideoWriter writer;
};

} // namespace

std::unique_ptr<VideoOutput> openVideoOutput(const std::string& path, int width, int height, Rational rate,
                                             const std::string& codec, Failure& failure) {
    auto output = std::make_unique<FfmpegVideoOutput>();
    if (!output->writer.open(path, width, height, rate, codec, failure)) {
        return nullptr;
    }
    return output;
}

} // namespace qorfx::hosttool
