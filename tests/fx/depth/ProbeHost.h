// Drives the probe module whose descriptor is linked in through plugMain in this process, with a
// clock the test moves.
#pragma once

#include "ffgl/FfglAbi.h"
#include "host/HostGl.h"
#include "tests/support/GlTestContext.h"

#include <cstdint>
#include <vector>

namespace qorfx::test {

class ProbeHost {
  public:
    // Takes over the process clock; the instance's first frame is at time 0.
    bool start(uint32_t width, uint32_t height);
    // Deinstantiates (the effect's releaseGL runs); safe when not started.
    void stop();
    void advance(double seconds);
    // Renders one frame of `input` and reads the host framebuffer back, bottom row first.
    std::vector<Rgba8> frame(const ffgl::TextureRecord& input);

  private:
    void* instance = nullptr;
    qorfx::host::HostFramebuffer output;
};

} // namespace qorfx::test
