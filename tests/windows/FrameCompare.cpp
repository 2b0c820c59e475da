// Compares two numbered PNG sequences (RGBA8, as qorfx-render writes them) pixel by pixel and
// reports the largest difference of any channel; fails above the tolerance or on any mismatch of
// count or size.
// Usage: FrameCompare REFERENCE_DIR CANDIDATE_DIR FRAMES TOLERANCE (files f0001.png, f0002.png, ...)
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

uint32_t readU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
    return true;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// 8-bit RGBA, not interlaced; every row filter.
bool decodePng(const std::string& path, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        error = "cannot read it";
        return false;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) {
        error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> deflated;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = readU32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const uint8_t* data = &bytes[at + 8];
        if (at + 12 + length > bytes.size()) {
            error = "chunk " + type + " runs past the end";
            return false;
        }
        if (type == "IHDR") {
            image.width = readU32(data);
            image.height = readU32(data + 4);
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) {
                error = "not 8-bit RGBA without interlace";
                return false;
            }
        } else if (type == "IDAT") {
            deflated.insert(deflated.end(), data, data + length);
        }
        at += 12 + length;
    }
    const size_t stride = size_t{image.width} * 4;
    std::vector<uint8_t> rows((stride + 1) * image.height);
    uLongf size = static_cast<uLongf>(rows.size());
    if (image.width == 0 ||
        uncompress(rows.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK ||
        size != rows.size()) {
        error = "its picture data does not inflate to its size";
        return false;
    }
    image.rgba.assign(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t filter = rows[y * (stride + 1)];
        const uint8_t* in = &rows[y * (stride + 1) + 1];
        uint8_t* out = &image.rgba[y * stride];
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? out[i - 4] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = i >= 4 && up != nullptr ? up[i - 4] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            default:
                error = "unknown row filter " + std::to_string(filter);
                return false;
            }
            out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
    }
    return true;
}

std::string frameName(const std::string& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%04d.png", number);
    return folder + name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: FrameCompare REFERENCE_DIR CANDIDATE_DIR FRAMES TOLERANCE\n");
        return 2;
    }
    const std::string reference = argv[1], candidate = argv[2];
    const int frames = std::atoi(argv[3]);
    const int tolerance = std::atoi(argv[4]);
    int largest = 0, largestFrame = 0;
    uint64_t differing = 0, total = 0;
    for (int f = 1; f <= frames; ++f) {
        Image a, b;
        std::string error;
        if (!decodePng(frameName(reference, f), a, error) || !decodePng(frameName(candidate, f), b, error)) {
            std::fprintf(stderr, "FAIL: frame %d: %s\n", f, error.c_str());
            return 1;
        }
        if (a.width != b.width || a.height != b.height) {
            std::fprintf(stderr, "FAIL: frame %d is %ux%u in the reference and %ux%u here\n", f, a.width,
                         a.height, b.width, b.height);
            return 1;
        }
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            const int d = std::abs(int{a.rgba[i]} - int{b.rgba[i]});
            differing += d != 0 ? 1 : 0;
            if (d > largest) {
                largest = d;
                largestFrame = f;
            }
        }
        total += a.rgba.size();
    }
    for (const std::string& folder : {reference, candidate}) {
        if (FILE* extra = std::fopen(frameName(folder, frames + 1).c_str(), "rb")) {
            std::fclose(extra);
            std::fprintf(stderr, "FAIL: '%s' holds more than %d frames\n", folder.c_str(), frames);
            return 1;
        }
    }
    std::printf("%d frames compared; largest difference %d (8-bit steps) in frame %d; %llu of %llu channel "
                "values differ\n",
                frames, largest, largestFrame, static_cast<unsigned long long>(differing),
                static_cast<unsigned long long>(total));
    if (largest > tolerance) {
        std::fprintf(stderr, "FAIL: the frames differ by up to %d steps, more than the %d allowed\n", largest,
                     tolerance);
        return 1;
    }
    return 0;
}
