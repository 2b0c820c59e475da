// The input a bench renders: a textured picture that moves 4 pixels to the right every frame, as two
// host textures used in turn, so that timing includes no upload and the motion search has motion;
// or a still picture, for figures that need what it shows (people, for the analyser to follow).
#pragma once

#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "tools/qorfx-bench/FrameTiming.h"

namespace qorfx::bench {

class BenchInput {
  public:
    bool create(Size size);
    bool createStill(const hosttool::Picture& picture);
    void release();
    const host::InputFrame& frame(int index) const { return frames[index % 2]; }

  private:
    host::HostTexture textures[2];
    host::InputFrame frames[2];
};

} // namespace qorfx::bench
