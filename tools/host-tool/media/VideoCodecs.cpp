#include "tools/host-tool/media/VideoCodecs.h"

#include <algorithm>
#include <cmath>

namespace qorfx::hosttool {

namespace {

// clang-format off
const VideoCodec kCodecs[] = {
    {"h264", "libx264", AV_PIX_FMT_NONE, "preset=medium:crf=18", "mp4,mov,mkv,m4v", false, 1,
     "H.264 (the default where the container takes it)"},
    {"hap", "hap", AV_PIX_FMT_RGBA, "format=hap:compressor=snappy", "mov", false, 4,
     "HAP (DXT1), decoded on the GPU by VJ hosts; sizes padded to multiples of 4"},
    {"hap-alpha", "hap", AV_PIX_FMT_RGBA, "format=hap_alpha:compressor=snappy", "mov", true, 4,
     "HAP Alpha (DXT5, straight alpha)"},
    {"hap-q", "hap", AV_PIX_FMT_RGBA, "format=hap_q:compressor=snappy", "mov", false, 4,
     "HAP Q (DXT5 YCoCg, better quality)"},
    {"prores", "prores_ks", AV_PIX_FMT_YUV422P10LE, "profile=hq:vendor=apl0", "mov", false, 1,
     "ProRes 422 HQ, for editing"},
    {"prores-4444", "prores_ks", AV_PIX_FMT_YUVA444P10LE, "profile=4444:alpha_bits=16:vendor=apl0", "mov", true, 1,
     "ProRes 4444 with alpha"},
    {"png", "png", AV_PIX_FMT_RGBA, "", "mov,mkv", true, 1, "PNG frames, lossless with alpha"},
    {"ffv1", "ffv1", AV_PIX_FMT_BGRA, "level=3:slicecrc=1", "mkv,avi", true, 1,
     "FFV1, a lossless archive with alpha"},
};
// clang-format on

std::string extensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// ".mov", ".mkv or .avi"
std::string containerList(const VideoCodec& codec) {
    std::string list;
    const std::string containers = codec.containers;
    size_t start = 0;
    while (start <= containers.size()) {
        size_t end = containers.find(',', start);
        end = end == std::string::npos ? containers.size() : end;
        const bool last = end == containers.size();
        list += (list.empty() ? "." : last ? " or ." : ", .") + containers.substr(start, end - start);
        start = end + 1;
    }
    return list;
}

bool holds(const VideoCodec& codec, const std::string& extension) {
    return !extension.empty() && av_match_ext(("x." + extension).c_str(), codec.containers) != 0;
}

// The codecs that would work for this file name, or the hint where each one goes.
std::string whatWorks(const std::string& extension, EncoderLookup lookup) {
    std::string fits;
    for (const VideoCodec& codec : kCodecs) {
        if (holds(codec, extension) && lookup(codec.encoder) != nullptr) {
            fits += std::string(fits.empty() ? "" : ", ") + codec.name;
        }
    }
    if (!fits.empty()) {
        return "codecs for ." + extension + " here: " + fits;
    }
    std::string hints;
    for (const VideoCodec& codec : kCodecs) {
        if (lookup(codec.encoder) != nullptr) {
            hints += std::string(hints.empty() ? "" : ", ") + codec.name + " (" + containerList(codec) + ")";
        }
    }
    return "codecs here: " + hints;
}

} // namespace

const VideoCodec* findVideoCodec(const std::string& name) {
    for (const VideoCodec& codec : kCodecs) {
        if (name == codec.name) {
            return &codec;
        }
    }
    return nullptr;
}

const VideoCodec* defaultVideoCodec() {
    return &kCodecs[0];
}

std::string videoCodecNames() {
    std::string names;
    for (const VideoCodec& codec : kCodecs) {
        names += std::string(names.empty() ? "" : ", ") + codec.name;
    }
    return names;
}

std::string videoCodecHelp() {
    std::string help;
    for (const VideoCodec& codec : kCodecs) {
        std::string line = std::string("  ") + codec.name;
        line.resize(16, ' ');
        help += line + codec.about + "; " + containerList(codec) + "\n";
    }
    return help;
}

bool checkVideoCodec(const std::string& path, const std::string& codecName, Failure& failure,
                     EncoderLookup lookup) {
    if (codecName.empty()) {
        return true;
    }
    const VideoCodec* codec = findVideoCodec(codecName);
    if (codec == nullptr) {
        return fail(failure, ExitCode::Usage,
                    "unknown codec " + inQuotes(codecName) + ": use one of " + videoCodecNames());
    }
    const std::string extension = extensionOf(path);
    if (!holds(*codec, extension)) {
        return fail(failure, ExitCode::Usage,
                    "cannot write " + inQuotes(path) + " with " + codec->name + ": it goes into " +
                        containerList(*codec) + " (" + whatWorks(extension, lookup) + ")");
    }
    if (lookup(codec->encoder) == nullptr) {
        return fail(failure, ExitCode::Usage,
                    std::string("this FFmpeg has no ") + codec->encoder + " encoder for " + codec->name +
                        " (" + whatWorks(extension, lookup) + ")");
    }
    return true;
}

int hapChunkCount(int width, int height) {
    const double pixels = static_cast<double>(width) * height;
    return std::clamp(static_cast<int>(std::lround(pixels / (512.0 * 512.0))), 1, 64);
}

} // namespace qorfx::hosttool
