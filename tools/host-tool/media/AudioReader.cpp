/*
 * Opens a file or capture device with FFmpeg, decodes its best audio stream and resamples it to
 * mono floats for a callback. open builds a complete Decoder and installs it as its last step;
 * read then pulls packets through the codec and the resampler until the input ends or the stop
 * flag interrupts it. The flag is held by pointer inside the format context, so it has to outlive
 * the reader's use of it.
 */
#include "tools/host-tool/media/AudioReader.h"

#include "tools/host-tool/media/AvSupport.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace qorfx::hosttool {

namespace {

// swr_free wants the address of a pointer so that it can null it; here that is the local copy.
struct ResamplerDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

// Converts a timestamp to seconds: 22050 in a 1/44100 base is 0.5. A missing timestamp counts as
// 0. Working in double avoids integer division.
double seconds(int64_t pts, AVRational base) {
    return pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * base.num / base.den;
}

// FFmpeg polls this during blocking calls, and 1 makes them give up. A null `stop` means the input
// cannot be interrupted.
int interrupted(void* stop) {
    return stop != nullptr && static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

} // namespace

struct AudioReader::Decoder {
    FormatInputPtr format;
    CodecPtr codec;
    ResamplerPtr resampler;
    // Packets of other streams are dropped in read.
    int stream = -1;
    double offset = 0.0;
    // The quoted name used in messages, kept because read has no path.
    std::string shown;
};

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

bool AudioReader::open(const std::string& path, const std::string& device, const std::atomic<bool>* stop,
                       Failure& failure) {
    // Everything is built in a local Decoder, so a failed open releases its parts and leaves
    // `decoder` as it was.
    auto made = std::make_unique<Decoder>();
    made->shown = inQuotes(device.empty() ? path : device + ":" + path);
    const AVInputFormat* inputFormat = nullptr;
    if (!device.empty()) {
        // Device formats are unknown to av_find_input_format until they are registered.
        avdevice_register_all();
        inputFormat = av_find_input_format(device.c_str());
        if (inputFormat == nullptr) {
            return fail(failure, ExitCode::Input,
                        "cannot open " + made->shown + ": this FFmpeg has no " + device + " input");
        }
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) {
        return fail(failure, ExitCode::Internal, "out of memory opening " + made->shown);
    }
    // The context is allocated by hand so that the callback is in place before
    // avformat_open_input, which may itself block.
    opened->interrupt_callback = {&interrupted, const_cast<std::atomic<bool>*>(stop)};
    clearLibraryLog();
    int error = avformat_open_input(&opened, path.c_str(), inputFormat, nullptr);
    // On failure avformat_open_input has already freed the context, so `format` takes ownership
    // only after this check.
    if (error < 0) {
        return fail(failure, ExitCode::Input,
                    "cannot open " + made->shown + " for its audio: " + avReason(error));
    }
    made->format.reset(opened);
    if ((error = avformat_find_stream_info(opened, nullptr)) < 0) {
        return fail(failure, ExitCode::Input, "cannot read " + made->shown + ": " + avReason(error));
    }
    const AVCodec* codec = nullptr;
    made->stream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (made->stream < 0 || codec == nullptr) {
        return fail(failure, ExitCode::Input, made->shown + " holds no audio");
    }
    const AVStream& audio = *opened->streams[made->stream];
    made->offset = seconds(audio.start_time, audio.time_base);
    const int video = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Audio starting at 0.5 s and video at 0.2 s give an offset of 0.3: positive when the sound
    // begins later.
    if (video >= 0 && opened->streams[video]->start_time != AV_NOPTS_VALUE) {
        made->offset -= seconds(opened->streams[video]->start_time, opened->streams[video]->time_base);
    }
    made->codec.reset(avcodec_alloc_context3(codec));
    if (!made->codec || avcodec_parameters_to_context(made->codec.get(), audio.codecpar) < 0 ||
        (error = avcodec_open2(made->codec.get(), codec, nullptr)) < 0) {
        return fail(failure, ExitCode::Input,
                    "cannot decode the audio of " + made->shown + ": " + avReason(error));
    }
    SwrContext* resampler = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, kAudioRate, &made->codec->ch_layout,
                            made->codec->sample_fmt, made->codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        // swr_init can fail with the context already allocated, and no owning pointer holds it
        // yet.
        swr_free(&resampler);
        return fail(failure, ExitCode::Input, "cannot convert the audio of " + made->shown + " to mono");
    }
    made->resampler.reset(resampler);
    decoder = std::move(made);
    return true;
}

double AudioReader::offsetFromVideo() const {
    return decoder ? decoder->offset : 0.0;
}

// Needs a successful open before it, since `decoder` is null until then. `take` runs on the
// calling thread, and its pointer is good only during the call because the buffer is reused.
bool AudioReader::read(const std::function<void(const float* samples, int count)>& take, Failure& failure) {
    Decoder& d = *decoder;
    const PacketPtr packet(av_packet_alloc());
    const AvFramePtr frame(av_frame_alloc());
    std::vector<float> samples;
    const auto drain = [&]() {
        // One packet can yield no frame or several, so frames are received until the codec has
        // none ready.
        while (avcodec_receive_frame(d.codec.get(), frame.get()) >= 0) {
            // An upper bound on the output, negative on error; swr_convert returns the count
            // really written.
            const int room = swr_get_out_samples(d.resampler.get(), frame->nb_samples);
            samples.resize(static_cast<size_t>(std::max(room, 0)));
            // Mono packed floats fill a single plane, so one output pointer is enough.
            auto* out = reinterpret_cast<uint8_t*>(samples.data());
            const int got = swr_convert(d.resampler.get(), &out, room,
                                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (got > 0) {
                take(samples.data(), got);
            }
            av_frame_unref(frame.get());
        }
    };
    int error = 0;
    while ((error = av_read_frame(d.format.get(), packet.get())) >= 0) {
        // A packet the decoder refuses is skipped, so damaged data costs some sound but does not
        // end the read.
        if (packet->stream_index == d.stream && avcodec_send_packet(d.codec.get(), packet.get()) >= 0) {
            drain();
        }
        // The packet's reference is released before the next read, for skipped streams too.
        av_packet_unref(packet.get());
    }
    // AVERROR_EXIT comes from the interrupt callback: being stopped counts as a normal end.
    if (error != AVERROR_EOF && error != AVERROR_EXIT) {
        return fail(failure, ExitCode::Input, "cannot read the audio of " + d.shown + ": " + avReason(error));
    }
    // A null packet switches the codec to draining, which releases the frames it still holds back.
    avcodec_send_packet(d.codec.get(), nullptr);
    drain();
    return true;
}

} // namespace qorfx::hosttool
