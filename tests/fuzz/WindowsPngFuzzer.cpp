// The PNG and file-name code of qorfx-render's Windows build (no FFmpeg there), compiled for Linux:
// output name patterns from the command line, and pictures of any size and content written as
// PNG, which libpng must read back to the same pixels.
#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/PngFile.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qorfx;

[[noreturn]] void violation(const std::string& what) {
    std::fprintf(stderr, "windows PNG code: %s\n", what.c_str());
    std::abort();
}

// An in-memory file that writePngFile can open by name.
int memoryFile = -1;

std::string memoryFileName() {
    return "/proc/self/fd/" + std::to_string(memoryFile);
}

std::vector<uint8_t> readMemoryFile() {
    std::vector<uint8_t> bytes(static_cast<size_t>(lseek(memoryFile, 0, SEEK_END)));
    if (pread(memoryFile, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        violation("cannot read the written PNG back");
    }
    return bytes;
}

void checkNames(const std::string& pattern, int64_t number) {
    hosttool::isPngName(pattern);
    const std::string name = hosttool::frameFileName(pattern, number);
    if (hosttool::hasFrameNumber(pattern)) {
        if (name.find(std::to_string(number)) == std::string::npos) {
            violation("frame " + std::to_string(number) + " of '" + pattern + "' is named '" + name + "'");
        }
    } else if (name != pattern) {
        violation("'" + pattern + "' without a frame number became '" + name + "'");
    }
}

void checkPicture(FuzzedDataProvider& in) {
    hosttool::Picture picture;
    picture.resize(in.ConsumeIntegralInRange(1, 48), in.ConsumeIntegralInRange(1, 48));
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(picture.rgba.size());
    std::copy(bytes.begin(), bytes.end(), picture.rgba.begin());

    hosttool::Failure failure;
    if (ftruncate(memoryFile, 0) != 0 ||
        !hosttool::writePngFile(picture, memoryFileName(), "fuzz.png", failure)) {
        violation("a " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                  " picture was not written: " + failure.message);
    }
    const std::vector<uint8_t> png = readMemoryFile();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        violation(std::string("libpng refuses the written PNG: ") + image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr) != 0;
    if (!read || image.width != static_cast<uint32_t>(picture.width) ||
        image.height != static_cast<uint32_t>(picture.height) || decoded != picture.rgba) {
        violation("the " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                  " picture does not read back the same");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryFile = memfd_create("png", 0);
    if (memoryFile < 0) {
        std::fprintf(stderr, "no memory file\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string pattern = in.ConsumeRandomLengthString(64);
    checkNames(pattern, in.ConsumeIntegralInRange<int64_t>(0, INT64_MAX));
    if (in.ConsumeBool()) {
        checkPicture(in);
    }
    return 0;
}
