// The built-in clip used when no input is given: four seconds at 30 frames per second of
// textured objects moving in different directions over a panning textured background, with a hard
// cut to a second scene at 2.4 s. Drawn on the CPU from the frame number alone, so every run gives
// the same pictures.
#pragma once

#include "tools/host-tool/media/FrameSource.h"

namespace qorfx::hosttool {

class SyntheticClip : public FrameSource {
  public:
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 360;
    static constexpr int kRate = 30;
    static constexpr int kFrames = 120;
    static constexpr double kCutSeconds = 2.4;

    SyntheticClip(int width, int height);
    const ClipInfo& info() const override { return clip; }
    bool next(Frame& frame, Failure& failure) override;

  private:
    ClipInfo clip;
    int64_t index = 0;
};

// Draws the clip's picture at `seconds` into `picture` (already sized).
void drawSyntheticPicture(double seconds, Picture& picture);

} // namespace qorfx::hosttool
