// Small helpers around the FFmpeg libraries: owning pointers, error text, and the libraries' own
// diagnostics, kept quiet and added to our one-line errors as the detail.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace qorfx::hosttool {

struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

// Routes the libraries' log into a store instead of stderr. Call once before using them.
void captureLibraryLog();

// The reason for an FFmpeg error code, followed by the library's last error line when it adds
// something, e.g. "Invalid data found when processing input (moov atom not found)".
std::string avReason(int error);

// Forgets the stored library line, so that the next avReason only shows what happened since.
void clearLibraryLog();

// The library's last error line since the last call, or empty; it clears the store.
std::string takeLibraryError();

} // namespace qorfx::hosttool
