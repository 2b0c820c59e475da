// A small frei0r host of ours, built for Linux and for Windows: renders the built-in clip through a
// frei0r filter module, frame by frame through the entry points with the clip's time in seconds,
// and writes the frames as PNG, so that a Windows module's frames can be set beside a Linux one's.
// Usage: qorfx_frei0r_render MODULE OUT_PATTERN FRAMES [Name=value...]   (OUT_PATTERN like f%04d.png)
#include "tests/support/Frei0rHost.h"

#include "tools/host-tool/media/PngFile.h"
#include "tools/host-tool/media/SyntheticClip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using namespace qorfx;
    if (argc < 4) {
        std::fprintf(stderr, "usage: qorfx_frei0r_render MODULE OUT_PATTERN FRAMES [Name=value...]\n");
        return 2;
    }
    constexpr int kWidth = hosttool::SyntheticClip::kDefaultWidth;
    constexpr int kHeight = hosttool::SyntheticClip::kDefaultHeight;
    const int frames = std::atoi(argv[3]);
    test::Frei0rModule module;
    const std::string loaded = module.load(argv[1]);
    if (!loaded.empty()) {
        std::fprintf(stderr, "qorfx_frei0r_render: %s\n", loaded.c_str());
        return 1;
    }
    test::Frei0rFilter filter(module, kWidth, kHeight);
    if (!filter.ok()) {
        std::fprintf(stderr, "qorfx_frei0r_render: no instance\n");
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const std::string error = filter.set(argv[i]);
        if (!error.empty()) {
            std::fprintf(stderr, "qorfx_frei0r_render: %s\n", error.c_str());
            return 2;
        }
    }
    hosttool::Picture picture;
    picture.resize(kWidth, kHeight);
    std::vector<uint32_t> in(static_cast<size_t>(kWidth) * kHeight);
    for (int i = 0; i < frames; ++i) {
        const double seconds = static_cast<double>(i) / hosttool::SyntheticClip::kRate;
        hosttool::drawSyntheticPicture(seconds, picture);
        std::memcpy(in.data(), picture.rgba.data(), picture.rgba.size());
        const std::vector<uint32_t> out = filter.update(seconds, in);
        std::memcpy(picture.rgba.data(), out.data(), picture.rgba.size());
        char path[4096];
        std::snprintf(path, sizeof path, argv[2], i + 1);
        hosttool::Failure failure;
        if (!hosttool::writePngFile(picture, path, path, failure)) {
            std::fprintf(stderr, "qorfx_frei0r_render: %s\n", failure.message.c_str());
            return 1;
        }
    }
    return 0;
}
