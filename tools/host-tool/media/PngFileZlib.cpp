// PNG pictures without FFmpeg: RGBA8 rows, each with filter byte 0 (none), deflated by zlib.
#include "tools/host-tool/media/PngFile.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qorfx::hosttool {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, size_t size) {
    putU32(png, static_cast<uint32_t>(size));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    putU32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(size + 4))));
}

bool encode(const Picture& picture, std::vector<uint8_t>& png) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    std::vector<uint8_t> rows;
    rows.reserve((rowBytes + 1) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), picture.row(y), picture.row(y) + rowBytes);
    }
    uLongf deflatedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> deflated(deflatedSize);
    if (compress2(deflated.data(), &deflatedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(picture.width));
    putU32(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", deflated.data(), deflatedSize);
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

} // namespace

bool writePngFile(const Picture& picture, const std::string& path, const std::string& shownName,
                  Failure& failure) {
    std::vector<uint8_t> png;
    if (!encode(picture, png)) {
        return fail(failure, ExitCode::Output,
                    "cannot encode " + inQuotes(shownName) + " as PNG: out of memory");
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(shownName) + ": " + std::strerror(errno));
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(shownName) + ": " + std::strerror(written ? errno : error));
    }
    return true;
}

} // namespace qorfx::hosttool
