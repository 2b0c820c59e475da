// Running qorfx-render and the ffmpeg command-line tools from tests, and the pictures they share:
// RGBA8, straight alpha, top row first.
#pragma once

#include "tests/support/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

struct ToolRun {
    int exitCode = -1;
    std::string out; // stdout
    std::string err; // stderr
};

// A fresh, empty folder for one test, named after it.
std::string freshWorkFolder();

// Runs qorfx-render with `args`; stdout and stderr are captured through files in `folder`.
ToolRun runRender(const std::string& folder, const std::vector<std::string>& args);
// The same with stdout going to `stdoutPath` instead (e.g. "/dev/full").
ToolRun runRenderWithStdout(const std::string& folder, const std::vector<std::string>& args,
                            const std::string& stdoutPath);
// The arguments separated by spaces, to show a command line in a test's messages.
std::string join(const std::vector<std::string>& parts);

// The calls a stub plug-in that logs them made, in order: "34", "10 5", "38 120.000 0.250000".
std::vector<std::string> loggedCalls(const std::string& err);

// Runs ffmpeg (quiet, overwriting) or ffprobe; false with the command's stderr in `error`.
bool runFfmpeg(const std::string& folder, const std::vector<std::string>& args, std::string& error);

struct VideoShape {
    int width = 0;
    int height = 0;
    int frames = 0;
};
// Size and decoded frame count of a video or picture file, through ffprobe.
bool probe(const std::string& folder, const std::string& path, VideoShape& shape, std::string& error);

// The first video stream's "codec,profile,pixel format" as ffprobe names them, e.g. "prores,HQ,yuv422p10le".
std::string probeCodec(const std::string& folder, const std::string& path);

// Byte offsets of the video packets of a file, in file order, through ffprobe.
bool packetOffsets(const std::string& folder, const std::string& path, std::vector<long long>& offsets,
                   std::string& error);

// Writes pictures of one size as PNG through ffmpeg: one file, or a sequence when `path` holds %d.
bool writePngs(const std::string& folder, const std::vector<Picture>& pictures, const std::string& path,
               std::string& error);
// Decodes every frame of a file or a %d sequence through ffmpeg; all have the given size.
bool readFrames(const std::string& folder, const std::string& path, int width, int height,
                std::vector<Picture>& frames, std::string& error);

// Mean absolute difference per channel of two pictures of one size, over r, g, b and a.
double meanDifference(const Picture& a, const Picture& b);
Picture flippedUpsideDown(const Picture& picture);
// An opaque textured picture: a hash pattern around a base colour.
Picture texturedPicture(int width, int height, const uint8_t base[3], unsigned seed);

// The names in `folder`, sorted.
std::vector<std::string> folderListing(const std::string& folder);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

} // namespace qorfx::test
