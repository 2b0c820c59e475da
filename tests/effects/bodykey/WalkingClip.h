// A clip of the stage shot's two men walking across a room and turning, made from basketball2.png:
// each man cut out by his reference mask, scaled, placed and mirrored frame by frame over the
// photo's empty wall. The whole man walks away from the camera towards the far corner, behind the
// other man, turns and comes back; the man turned away, cut at the waist and by the right edge as
// in the photo, steps further out of the picture and in again.
#pragma once

#include "tests/support/Picture.h"

#include <cstdint>
#include <vector>

namespace qorfx::test {

struct WalkingFrame {
    Picture picture;                     // top row first
    std::vector<std::vector<float>> men; // each man's mask where he is seen (the nearer one hides the other)
    std::vector<double> seen;            // the share of each man placed that is seen
    std::vector<double> height;          // each man's height placed, in picture heights
};

class WalkingClip {
  public:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 360;
    static constexpr int32_t kFrames = 90;

    // `photo` is basketball2.png (640x480); `references` the two men's masks on it, the whole man first.
    WalkingClip(const Picture& photo, const std::vector<std::vector<float>>& references);

    WalkingFrame frame(int32_t index) const;

  private:
    struct Sprite {
        Picture picture;           // the man's bounding box of the photo
        std::vector<float> mask;   // his mask in that box
    };
    struct Placement {
        float centreX;  // picture pixels
        float bottom;   // picture pixels, y down
        float scale;    // sprite pixels to picture pixels
        bool mirrored;  // turned the other way
    };

    static Sprite spriteOf(const Picture& photo, const std::vector<float>& reference);
    Placement placementOf(int32_t man, float t) const;
    void place(const Sprite& sprite, const Placement& p, Picture& picture, std::vector<float>& mask) const;

    Picture background;
    Sprite men[2];
};

} // namespace qorfx::test
