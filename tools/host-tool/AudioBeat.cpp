#include "tools/host-tool/AudioBeat.h"

#include "tools/host-tool/AvSupport.h"

extern "C" {
#include <aubio/aubio.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qorfx::render {

namespace {

constexpr int kSampleRate = 44100;
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;

struct ResamplerDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

// aubio's tempo tracker fed hop by hop with mono samples at kSampleRate, and the loudness of each hop.
class BeatTracker {
  public:
    BeatTracker()
        : tempo(new_aubio_tempo("default", kWindow, kHop, kSampleRate)), hop(new_fvec(kHop)),
          out(new_fvec(1)) {}
    ~BeatTracker() {
        del_fvec(out);
        del_fvec(hop);
        del_aubio_tempo(tempo);
    }
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    bool ready() const { return tempo != nullptr && hop != nullptr && out != nullptr; }

    void add(const float* samples, int count) {
        for (int i = 0; i < count; ++i) {
            hop->data[filled++] = samples[i];
            if (filled == kHop) {
                step();
                filled = 0;
            }
        }
    }

    // Times from the start of the samples.
    const std::vector<double>& beatTimes() const { return beats; }
    double roughBpm() { return aubio_tempo_get_bpm(tempo); }
    // Where the music starts: the first hop at least a thirtieth as loud as the loudest (-30 dB).
    // aubio's onset detector misses the first hit after digital silence, which a track may begin with.
    double firstOnset() const {
        const double loudest = loudness.empty() ? 0.0 : *std::max_element(loudness.begin(), loudness.end());
        for (size_t i = 0; i < loudness.size() && loudest > 0.0; ++i) {
            if (loudness[i] * 31.6 >= loudest) {
                return static_cast<double>(i * kHop) / kSampleRate;
            }
        }
        return -1.0;
    }

  private:
    void step() {
        double energy = 0.0;
        for (uint_t i = 0; i < kHop; ++i) {
            energy += static_cast<double>(hop->data[i]) * hop->data[i];
        }
        loudness.push_back(std::sqrt(energy / kHop));
        aubio_tempo_do(tempo, hop, out);
        if (out->data[0] != 0) {
            beats.push_back(aubio_tempo_get_last_s(tempo));
        }
    }

    aubio_tempo_t* tempo;
    fvec_t* hop;
    fvec_t* out;
    uint_t filled = 0;
    std::vector<double> beats;
    std::vector<double> loudness; // root mean square of each hop
};

double seconds(int64_t pts, AVRational base) {
    return pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * base.num / base.den;
}

} // namespace

bool findAudioBeat(const std::string& path, BeatGrid& grid, Failure& failure) {
    const std::string shown = inQuotes(path);
    AVFormatContext* opened = nullptr;
    clearLibraryLog();
    int error = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (error < 0) {
        return fail(failure, ExitCode::Input, "cannot open " + shown + " for its audio: " + avReason(error));
    }
    const FormatInputPtr format(opened);
    if ((error = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        return fail(failure, ExitCode::Input, "cannot read " + shown + ": " + avReason(error));
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || decoder == nullptr) {
        return fail(failure, ExitCode::Input,
                    "cannot find the beat of " + shown +
                        ": it holds no audio (--audio FILE takes another file's)");
    }
    const AVStream& stream = *format->streams[index];
    // The clip's clock starts at its first video frame; the audio may start a little apart from it.
    double origin = seconds(stream.start_time, stream.time_base);
    const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0 && format->streams[video]->start_time != AV_NOPTS_VALUE) {
        origin -= seconds(format->streams[video]->start_time, format->streams[video]->time_base);
    }

    const CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0 ||
        (error = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
        return fail(failure, ExitCode::Input, "cannot decode the audio of " + shown + ": " + avReason(error));
    }
    SwrContext* made = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_FLT, kSampleRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(made) < 0) {
        swr_free(&made);
        return fail(failure, ExitCode::Input, "cannot convert the audio of " + shown + " to mono");
    }
    const ResamplerPtr resampler(made);
    BeatTracker tracker;
    if (!tracker.ready()) {
        return fail(failure, ExitCode::Internal, "out of memory finding the beat of " + shown);
    }

    const PacketPtr packet(av_packet_alloc());
    const AvFramePtr frame(av_frame_alloc());
    std::vector<float> samples;
    const auto drain = [&]() {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
            samples.resize(static_cast<size_t>(std::max(room, 0)));
            auto* outPlane = reinterpret_cast<uint8_t*>(samples.data());
            const int got = swr_convert(resampler.get(), &outPlane, room,
                                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (got > 0) {
                tracker.add(samples.data(), got);
            }
            av_frame_unref(frame.get());
        }
    };
    while ((error = av_read_frame(format.get(), packet.get())) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    if (error != AVERROR_EOF) {
        return fail(failure, ExitCode::Input, "cannot read the audio of " + shown + ": " + avReason(error));
    }
    avcodec_send_packet(codec.get(), nullptr);
    drain();

    std::vector<double> beats = tracker.beatTimes();
    for (double& beat : beats) {
        beat += origin;
    }
    const double start = tracker.firstOnset();
    const double onset = start >= 0.0 ? start + origin : -1.0;
    if (!fitBeatGrid(beats, tracker.roughBpm(), onset, grid)) {
        return fail(failure, ExitCode::Input,
                    "found no steady beat in the audio of " + shown + " (" + std::to_string(beats.size()) +
                        " beats)");
    }
    return true;
}

} // namespace qorfx::render
