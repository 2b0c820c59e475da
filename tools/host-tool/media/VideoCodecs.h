// The video codecs the host tools write, by the names VJs know them: what FFmpeg encoder, pixel
// format and options each one means, which containers hold it, and whether it keeps alpha.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/AvSupport.h"

#include <string>

namespace qorfx::hosttool {

struct VideoCodec {
    const char* name;          // as --codec takes it
    const char* encoder;       // FFmpeg's encoder name
    AVPixelFormat pixelFormat; // AV_PIX_FMT_NONE: chosen by size (H.264's 4:2:0, or 4:4:4 for odd sizes)
    const char* options;       // encoder options, "key=value:key=value"
    const char* containers;    // file extensions that hold it, first the one hosts expect
    bool alpha;                // keeps straight alpha; without it the picture is put over black
    int sizeStep;              // frames are padded to a multiple of it (HAP's 4x4 blocks)
    const char* about;         // for --help
};

// The codec named, or null.
const VideoCodec* findVideoCodec(const std::string& name);
// H.264, or the container's own codec where it holds no H.264.
const VideoCodec* defaultVideoCodec();
// Every name, as "h264, hap, ...", and the lines --help shows.
std::string videoCodecNames();
std::string videoCodecHelp();

// How an encoder is looked up; tests stand in a build that lacks one.
using EncoderLookup = const AVCodec* (*)(const char* name);

// Checks, before any frame is rendered, that `path`'s container holds the codec named (empty: the
// default) and that this FFmpeg has its encoder; the failure lists what works (exit code 2).
bool checkVideoCodec(const std::string& path, const std::string& codecName, Failure& failure,
                     EncoderLookup lookup = avcodec_find_encoder_by_name);

// HAP's chunk count for a frame: about one chunk per 512x512 pixels, so that a host's decoder
// threads share a frame, within the format's 1..64.
int hapChunkCount(int width, int height);

} // namespace qorfx::hosttool
