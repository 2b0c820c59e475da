#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::net {

// 8-bit RGB, top row first.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    uint8_t* pixel(int32_t x, int32_t y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* pixel(int32_t x, int32_t y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

// False with the reason in error.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
bool writePng(const std::string& path, const RgbImage& image, std::string& error);

} // namespace qorfx::net
