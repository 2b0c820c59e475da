#include "tools/host-tool/media/SyntheticClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace qorfx::hosttool {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb c, double s) {
    return {c.r * s, c.g * s, c.b * s};
}

double hash2(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ seed * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

// Smooth value noise, 0..1: gives every surface fine texture that block motion can follow.
double noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
    const double c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Coverage of a shape from its signed distance (negative inside), anti-aliased over one pixel.
double coverage(double distance, double pixel) {
    return std::clamp(0.5 - distance / pixel, 0.0, 1.0);
}

enum class Shape { Disc, Box };
enum class Pattern { Rings, Checker, Stripes, Sectors };

struct Mover {
    Shape shape;
    Pattern pattern;
    double x0, y0; // position at the scene's start, in picture heights
    double vx, vy; // picture heights per second
    double size;   // radius or half side
    double spin;   // radians per second
    Rgb a, b;
};

// Scene 1 moves right, left-down and up; scene 2 turns in place, moves left and up-right.
const std::array<Mover, 3> kSceneOne{{
    {Shape::Disc, Pattern::Rings, 0.15, 0.55, 0.45, -0.05, 0.13, 0.0, {0.98, 0.84, 0.18}, {0.10, 0.08, 0.12}},
    {Shape::Box,
     Pattern::Checker,
     1.55,
     0.30,
     -0.35,
     0.12,
     0.11,
     0.6,
     {0.95, 0.95, 0.92},
     {0.15, 0.35, 0.85}},
    {Shape::Disc,
     Pattern::Sectors,
     0.95,
     0.95,
     0.0,
     -0.30,
     0.09,
     -1.5,
     {0.20, 0.85, 0.35},
     {0.95, 0.30, 0.55}},
}};
const std::array<Mover, 3> kSceneTwo{{
    {Shape::Box, Pattern::Stripes, 0.85, 0.50, 0.05, 0.0, 0.16, 0.9, {0.98, 0.55, 0.10}, {0.25, 0.05, 0.30}},
    {Shape::Disc, Pattern::Rings, 1.85, 0.20, -0.50, 0.15, 0.10, 0.0, {0.92, 0.92, 0.95}, {0.85, 0.10, 0.15}},
    {Shape::Disc,
     Pattern::Checker,
     0.10,
     1.00,
     0.30,
     -0.25,
     0.12,
     0.7,
     {0.98, 0.90, 0.30},
     {0.05, 0.40, 0.30}},
}};

double patternValue(Pattern pattern, double u, double v, double size) {
    switch (pattern) {
    case Pattern::Rings:
        return std::sin(std::sqrt(u * u + v * v) / size * 18.0) > 0 ? 1.0 : 0.0;
    case Pattern::Checker:
        return (static_cast<int64_t>(std::floor(u / size * 3)) +
                static_cast<int64_t>(std::floor(v / size * 3))) %
                           2 !=
                       0
                   ? 1.0
                   : 0.0;
    case Pattern::Stripes:
        return std::sin((u + v) / size * 9.0) > 0 ? 1.0 : 0.0;
    case Pattern::Sectors:
        return std::sin(std::atan2(v, u) * 5.0) > 0 ? 1.0 : 0.0;
    }
    return 0.0;
}

// A mover's place and turn in one frame, worked out once per frame.
struct Placed {
    const Mover* mover;
    double x, y;       // centre
    double cosA, sinA; // turn
    double reach2;     // squared distance beyond which nothing is drawn
};

Placed place(const Mover& m, double t, double pixel) {
    const double angle = m.spin * t;
    const double reach = m.size * 1.5 + pixel;
    return {&m, m.x0 + m.vx * t, m.y0 + m.vy * t, std::cos(angle), std::sin(angle), reach * reach};
}

// Adds one mover over `colour` at point (x, y), all in picture heights.
Rgb drawMover(const Placed& p, double x, double y, double pixel, Rgb colour) {
    const double dx = x - p.x, dy = y - p.y;
    if (dx * dx + dy * dy > p.reach2) {
        return colour;
    }
    const Mover& m = *p.mover;
    const double u = dx * p.cosA + dy * p.sinA;
    const double v = -dx * p.sinA + dy * p.cosA;
    double distance;
    if (m.shape == Shape::Disc) {
        distance = std::sqrt(u * u + v * v) - m.size;
    } else {
        const double qx = std::abs(u) - m.size, qy = std::abs(v) - m.size;
        const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
        distance = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0);
    }
    const double cover = coverage(distance, pixel);
    if (cover <= 0.0) {
        return colour;
    }
    const double shade = 0.85 + 0.3 * noise(u * 60, v * 60, 7);
    const Rgb surface = scale(mix(m.a, m.b, patternValue(m.pattern, u, v, m.size)), shade);
    return mix(colour, surface, cover);
}

// Scene 1: a brick wall; the camera pans right.
Rgb brickWall(double wx, double wy, double pixel) {
    const double rowHeight = 0.09, brickWidth = 0.17;
    const double row = std::floor(wy / rowHeight);
    const double shifted = wx + (static_cast<int64_t>(row) % 2 != 0 ? brickWidth / 2 : 0.0);
    const double column = std::floor(shifted / brickWidth);
    const double fx = shifted - column * brickWidth, fy = wy - row * rowHeight;
    const double edge = std::min({fx, brickWidth - fx, fy, rowHeight - fy});
    const double tone = hash2(static_cast<int64_t>(column), static_cast<int64_t>(row), 3);
    const Rgb brick = scale(mix(Rgb{0.55, 0.18, 0.12}, Rgb{0.85, 0.45, 0.20}, tone),
                            0.75 + 0.4 * noise(wx * 45, wy * 45, 5));
    const Rgb mortar = scale(Rgb{0.78, 0.75, 0.70}, 0.85 + 0.2 * noise(wx * 90, wy * 90, 6));
    return mix(mortar, brick, coverage(0.006 - edge, pixel));
}

// Scene 2: a tiled floor in cold colours; the camera pans left and down.
Rgb tiledFloor(double wx, double wy) {
    const double tile = 0.2;
    const auto tx = static_cast<int64_t>(std::floor(wx / tile)),
               ty = static_cast<int64_t>(std::floor(wy / tile));
    const bool dark = (tx + ty) % 2 != 0;
    const double stripe = std::sin((wx - wy) * 70.0) > 0.6 ? 0.12 : 0.0;
    const Rgb base = dark ? Rgb{0.05, 0.16, 0.30} : Rgb{0.20, 0.62, 0.66};
    return scale(base, 0.8 + 0.35 * noise(wx * 35, wy * 35, 9) + stripe);
}

uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

} // namespace

void drawSyntheticPicture(double seconds, Picture& picture) {
    const double pixel = 1.0 / picture.height;
    const bool first = seconds < SyntheticClip::kCutSeconds;
    const double t = first ? seconds : seconds - SyntheticClip::kCutSeconds;
    const double cameraX = first ? 0.25 * t : -0.15 * t;
    const double cameraY = first ? 0.0 : 0.10 * t;
    std::array<Placed, 3> movers{};
    for (size_t i = 0; i < movers.size(); ++i) {
        movers[i] = place((first ? kSceneOne : kSceneTwo)[i], t, pixel);
    }
    for (int row = 0; row < picture.height; ++row) {
        uint8_t* out = picture.row(row);
        const double y = (row + 0.5) * pixel;
        for (int column = 0; column < picture.width; ++column, out += 4) {
            const double x = (column + 0.5) * pixel;
            Rgb colour =
                first ? brickWall(x + cameraX, y + cameraY, pixel) : tiledFloor(x + cameraX, y + cameraY);
            for (const Placed& m : movers) {
                colour = drawMover(m, x, y, pixel, colour);
            }
            out[0] = toByte(colour.r);
            out[1] = toByte(colour.g);
            out[2] = toByte(colour.b);
            out[3] = 255;
        }
    }
}

SyntheticClip::SyntheticClip(int width, int height) {
    clip.width = width;
    clip.height = height;
    clip.rate = Rational{kRate, 1};
    clip.expectedFrames = kFrames;
}

bool SyntheticClip::next(Frame& frame, Failure&) {
    if (index >= kFrames) {
        return false;
    }
    frame.index = index;
    frame.time = static_cast<double>(index) / kRate;
    frame.picture.resize(clip.width, clip.height);
    drawSyntheticPicture(frame.time, frame.picture);
    ++index;
    return true;
}

} // namespace qorfx::hosttool
