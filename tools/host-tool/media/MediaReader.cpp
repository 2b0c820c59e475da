/*
 * Turns one video stream into RGBA frames whose clip times never run backwards. Opening takes two
 * steps in order: openInput creates the container context, then openStream picks the stream, opens
 * its decoder and fills the clip description that convert scales to. After that, next asks the
 * decoder for a picture first and reads another packet only when none is ready, until the
 * container has ended and the decoder is drained. The count of delivered frames feeds the frame
 * index, the fallback clock and the wording of errors. Packet end times are tracked beside the
 * decoding, so that a shortened file ends in an error and not in a shorter clip.
 */
#include "tools/host-tool/media/MediaReader.h"

#include "tools/host-tool/media/MediaFiles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string>

namespace qorfx::hosttool {

namespace {

// Goes by the demuxer name: "image2" reads picture files and numbered sequences, while
// single-format picture demuxers have names like "png_pipe". The length test comes first because
// the subtraction would wrap around on a shorter name.
bool isPictureFormat(const AVInputFormat* format) {
    const std::string name = format->name;
    return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

// The average rate wins; the stream's base rate is used only when the average is unset, which
// FFmpeg shows as a zero numerator or denominator. With neither, the result is a default Rational.
Rational streamRate(const AVStream& stream) {
    for (const AVRational r : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (r.num > 0 && r.den > 0) {
            return Rational{r.num, r.den};
        }
    }
    return Rational{};
}

// Fits into the middle of an error message: nothing for 0, " after 1 frame" for 1, " after 3
// frames" for 3.
std::string afterFrames(int64_t delivered) {
    if (delivered == 0) {
        return {};
    }
    return " after " + std::to_string(delivered) + (delivered == 1 ? " frame" : " frames");
}

} // namespace

bool MediaReader::open(const std::string& inputPath, Rational pictureRate, Failure& failure) {
    const bool sequence = av_filename_number_test(inputPath.c_str()) != 0;
    AVDictionary* options = nullptr;
    const std::string rate = std::to_string(pictureRate.num) + "/" + std::to_string(pictureRate.den);
    // Sent along for every input. A demuxer that has no such option leaves the entry in the
    // dictionary, so a video file still opens.
    av_dict_set(&options, "framerate", rate.c_str(), 0);
    const bool opened =
        openInput(inputPath, inQuotes(inputPath), sequence ? av_find_input_format("image2") : nullptr,
                  &options, nullptr, failure);
    // Freed before the result is looked at, because entries the demuxer did not take remain on
    // success and on failure alike.
    av_dict_free(&options);
    if (!opened) {
        return false;
    }
    // A sequence is read by image2 too, so the demuxer name alone cannot tell it from a still.
    // This must be set before openStream, which bases the expected frame count on it.
    still = !sequence && isPictureFormat(format->iformat);
    return openStream(pictureRate, failure);
}

bool MediaReader::openInput(const std::string& inputPath, const std::string& shownName,
                            const AVInputFormat* inputFormat, AVDictionary** options,
                            const AVIOInterruptCB* interrupt, Failure& failure) {
    path = inputPath;
    shown = shownName;
    // Allocated by hand so that the interrupt callback is in place before opening, which may
    // itself block on a device.
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) {
        return fail(failure, ExitCode::Internal, "out of memory opening " + shown);
    }
    if (interrupt != nullptr) {
        opened->interrupt_callback = *interrupt;
    }
    clearLibraryLog();
    // On failure FFmpeg frees the context and nulls the pointer, so the error returns below have
    // nothing to release. `format` takes ownership only on success.
    const int error = avformat_open_input(&opened, path.c_str(), inputFormat, options);
    if (error == AVERROR_INVALIDDATA) {
        return fail(failure, ExitCode::Input,
                    "cannot read " + shown + ": not a video or an image (" + avReason(error) + ")");
    }
    if (error < 0) {
        return fail(failure, ExitCode::Input, "cannot open " + shown + ": " + avReason(error));
    }
    format.reset(opened);
    return true;
}

bool MediaReader::openStream(Rational pictureRate, Failure& failure) {
    AVFormatContext* opened = format.get();
    int error = 0;
    if ((error = avformat_find_stream_info(opened, nullptr)) < 0) {
        return fail(failure, ExitCode::Input, "cannot read " + shown + ": " + avReason(error));
    }

    const AVCodec* codec = nullptr;
    // Gives a stream index or a negative error code, and sets `codec` to the decoder found. A
    // video stream without a decoder is reported apart from a file with no video at all.
    streamIndex = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex == AVERROR_STREAM_NOT_FOUND) {
        return fail(failure, ExitCode::Input, "cannot read " + shown + ": it holds no video or picture");
    }
    if (streamIndex < 0 || codec == nullptr) {
        return fail(failure, ExitCode::Input, "cannot decode " + shown + ": no decoder for its video");
    }
    const AVStream& stream = *opened->streams[streamIndex];
    decoder.reset(avcodec_alloc_context3(codec));
    decoded.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!decoder || !decoded || !packet) {
        return fail(failure, ExitCode::Internal, "out of memory opening " + shown);
    }
    // Has to precede avcodec_open2: the decoder needs the size, pixel format and extra data that
    // the container holds.
    avcodec_parameters_to_context(decoder.get(), stream.codecpar);
    // A damaged stream ends the render with an error instead of being silently concealed.
    decoder->err_recognition |= AV_EF_EXPLODE;
    if ((error = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        return fail(failure, ExitCode::Input,
                    "cannot decode " + shown + " (" + codec->name + "): " + avReason(error));
    }
    if (stream.codecpar->width <= 0 || stream.codecpar->height <= 0) {
        return fail(failure, ExitCode::Input, "cannot read " + shown + ": its picture size is unknown");
    }

    // Probing may log trouble it then gets past; it only counts when no frame comes out.
    probeTrouble = takeLibraryError();
    timeBase = stream.time_base;
    clip.width = stream.codecpar->width;
    clip.height = stream.codecpar->height;
    clip.rate = isPictureFormat(opened->iformat) ? pictureRate : streamRate(stream);
    // Only a duration written in the header says how long the file must be: one estimated from the
    // bitrate or measured from the last timestamps shrinks with the file.
    if (!isPictureFormat(opened->iformat) && opened->duration > 0 &&
        opened->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
        declaredSeconds = static_cast<double>(opened->duration) / AV_TIME_BASE;
    }
    // The surest figure comes first: one frame for a still, then duration times rate rounded to
    // the nearest (10.01 s at 30000/1001 gives 300), then the container's own count. If none
    // applies the value stays 0, meaning unknown.
    if (still) {
        clip.expectedFrames = 1;
    } else if (opened->duration > 0) {
        // The duration rather than the sample count: an edit list may hide samples.
        clip.expectedFrames = static_cast<int64_t>(
            static_cast<double>(opened->duration) / AV_TIME_BASE * clip.rate.value() + 0.5);
    } else if (stream.nb_frames > 0) {
        clip.expectedFrames = stream.nb_frames;
    }
    return true;
}

bool MediaReader::next(Frame& frame, Failure& failure) {
    for (;;) {
        bool got = false;
        // One packet may yield several frames or none, so the decoder is emptied before it is fed.
        // That order also means it has room whenever a packet is sent below.
        if (!receive(frame, got, failure)) {
            return false;
        }
        if (got) {
            return true;
        }
        if (draining) {
            if (delivered == 0) {
                return fail(failure, ExitCode::Input,
                            "cannot read " + shown + ": no frame could be decoded" +
                                (probeTrouble.empty() ? std::string() : " (" + probeTrouble + ")"));
            }
            // All streams ending more than two frames (and a tenth of a second) before the declared
            // duration: the file lost its end, even where every packet left is whole.
            const double slack = std::max(2.0 / clip.rate.value(), 0.1);
            // At 10 frames per second the slack is 0.2 s; at 25 the floor of 0.1 s applies. A file
            // declaring 10 s at 25 whose packets reach 8 s fails with 250 frames expected, while
            // one reaching 9.95 s ends normally.
            if (declaredSeconds > 0 && reachedSeconds + slack < declaredSeconds) {
                const auto declared = static_cast<int64_t>(declaredSeconds * clip.rate.value() + 0.5);
                return fail(failure, ExitCode::Input,
                            "cannot read " + shown + " after " + std::to_string(delivered) + " of " +
                                std::to_string(declared) + " frames: the file is cut short");
            }
            return false;
        }
        int error = av_read_frame(format.get(), packet.get());
        if (error == AVERROR_EOF) {
            // Demuxers report a truncated file as an error line and then an ordinary end.
            const std::string said = takeLibraryError();
            if (!said.empty()) {
                return fail(failure, ExitCode::Input,
                            "cannot read " + shown + afterFrames(delivered) + ": the file ends early (" +
                                said + ")");
            }
            // The null packet switches the decoder to draining, which releases frames held back
            // for reordering. `draining` stays set, so no packet is read or sent after this.
            avcodec_send_packet(decoder.get(), nullptr);
            draining = true;
            continue;
        }
        if (error < 0) {
            return fail(failure, ExitCode::Input,
                        "cannot read " + shown + afterFrames(delivered) + ": " + avReason(error));
        }
        // Comes before the stream test so that audio counts as well: the declared duration covers
        // the whole file, and a picture track may rightly end before the sound. It must also come
        // before the packet is unreferenced.
        noteReached(*packet);
        if (packet->stream_index == streamIndex) {
            error = avcodec_send_packet(decoder.get(), packet.get());
        }
        // Needed for packets of other streams too. The decoder holds its own reference to the data
        // it was sent.
        av_packet_unref(packet.get());
        if (error < 0) {
            return fail(failure, ExitCode::Input,
                        "cannot decode " + shown + afterFrames(delivered) + ": " + avReason(error));
        }
    }
}

void MediaReader::noteReached(const AVPacket& read) {
    // Without a presentation time the decoding time serves; with neither, the packet says nothing
    // about the position.
    const int64_t at = read.pts != AV_NOPTS_VALUE ? read.pts : read.dts;
    if (at == AV_NOPTS_VALUE) {
        return;
    }
    const AVRational base = format->streams[read.stream_index]->time_base;
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    // Example: a packet at 90000 lasting 3000 in units of 1/90000 ends at 1.033 s; with a
    // container start of 500000 microseconds it reaches 0.533 s into the file.
    const double end = static_cast<double>(at + std::max<int64_t>(read.duration, 0)) * base.num / base.den -
                       static_cast<double>(start) / AV_TIME_BASE;
    // Streams are interleaved and packets arrive in decoding order, so a later packet may end
    // earlier.
    reachedSeconds = std::max(reachedSeconds, end);
}

// True with `got` unset means no picture is available: the decoder wants a packet or is fully
// drained. The caller tells the two apart by `draining`.
bool MediaReader::receive(Frame& frame, bool& got, Failure& failure) {
    const int error = avcodec_receive_frame(decoder.get(), decoded.get());
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
        return true;
    }
    if (error < 0) {
        return fail(failure, ExitCode::Input,
                    "cannot decode " + shown + afterFrames(delivered) + ": " + avReason(error));
    }
    got = convert(*decoded, frame, failure);
    av_frame_unref(decoded.get());
    return got;
}

bool MediaReader::convert(const AVFrame& picture, Frame& frame, Failure& failure) {
    const auto sourceFormat = static_cast<AVPixelFormat>(picture.format);
    // The cached call either returns the same context or frees it and makes a new one, so
    // ownership is released to it and the result taken back. The target is the clip size, so
    // pictures that change size midway still come out alike.
    scaler.reset(sws_getCachedContext(
        scaler.release(), picture.width, picture.height, sourceFormat, clip.width, clip.height,
        AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler) {
        const char* name = av_get_pix_fmt_name(sourceFormat);
        return fail(failure, ExitCode::Input,
                    "cannot convert the pictures of " + shown + " (" + (name ? name : "unknown") +
                        ") to RGBA");
    }
    // The frame's own matrix and range, where the stream says which; the scaler's guess otherwise.
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The setter below takes all values at once, so the current ones are read first and only those
    // the frame specifies are replaced.
    sws_getColorspaceDetails(scaler.get(), &inverse, &sourceRange, &table, &targetRange, &brightness,
                             &contrast, &saturation);
    if (picture.colorspace != AVCOL_SPC_UNSPECIFIED) {
        inverse = const_cast<int*>(sws_getCoefficients(picture.colorspace));
    }
    if (picture.color_range != AVCOL_RANGE_UNSPECIFIED) {
        sourceRange = picture.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    }
    // The 1 asks for full range output, 0 to 255, as RGBA pictures use.
    sws_setColorspaceDetails(scaler.get(), inverse, sourceRange, table, 1, brightness, contrast, saturation);

    frame.picture.resize(clip.width, clip.height);
    uint8_t* target[4] = {frame.picture.rgba.data(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {clip.width * 4, 0, 0, 0};
    sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, target, targetStride);

    const int64_t pts = picture.best_effort_timestamp;
    // The first known timestamp becomes the zero point, since streams need not start at 0.
    if (firstPts == AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE) {
        firstPts = pts;
    }
    const double rateTime = static_cast<double>(delivered) * clip.rate.den / clip.rate.num;
    // Example: with a first timestamp of 1024 and a time base of 1/12800, 1536 gives 0.04 s. A
    // frame without a timestamp falls back to its number over the rate: frame 50 at 25 gives 2 s.
    const double streamTime = pts == AV_NOPTS_VALUE
                                  ? rateTime
                                  : static_cast<double>((pts - firstPts) * timeBase.num) / timeBase.den;
    // A timestamp that steps back is held at the previous time, so two frames may share a time.
    frame.time = delivered == 0 ? 0.0 : std::max(streamTime, lastTime);
    lastTime = frame.time;
    frame.index = delivered++;
    return true;
}

bool openMediaFile(const std::string& path, Rational pictureRate, std::unique_ptr<FrameSource>& source,
                   bool& still, Failure& failure) {
    auto reader = std::make_unique<MediaReader>();
    if (!reader->open(path, pictureRate, failure)) {
        return false;
    }
    // Asked before the move, which leaves `reader` empty.
    still = reader->isStill();
    source = std::move(reader);
    return true;
}

} // namespace qorfx::hosttool
