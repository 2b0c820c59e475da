// Pictures as they travel between reader, plug-in session and writers: RGBA8 with straight
// (not premultiplied) alpha, top row first, as decoders and encoders see them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorfx::hosttool {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, top row first

    void resize(int w, int h) {
        width = w;
        height = h;
        rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    uint8_t* row(int y) { return rgba.data() + static_cast<size_t>(y) * width * 4; }
    const uint8_t* row(int y) const { return rgba.data() + static_cast<size_t>(y) * width * 4; }
};

struct Rational {
    int num = 25;
    int den = 1;
    double value() const { return static_cast<double>(num) / den; }
};

struct Frame {
    Picture picture;
    int64_t index = 0;
    double time = 0.0; // clip time in seconds
};

} // namespace qorfx::hosttool
