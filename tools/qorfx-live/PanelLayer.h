// The parameter panel on the GPU: a texture with its own framebuffer, so the window can copy it in
// with a blit (no shader, no GL state of the plug-in's touched).
#pragma once

#include "host/HostGl.h"
#include "tools/qorfx-live/LiveWindow.h"
#include "tools/qorfx-live/PanelText.h"

namespace qorfx::live {

class PanelLayer {
  public:
    // Draws the lines and uploads them, re-allocating when the panel's size changes.
    bool update(const std::vector<PanelLine>& lines);
    BlitSource source() const { return {framebuffer, picture.width, picture.height}; }
    void release();

  private:
    host::HostTexture texture;
    uint32_t framebuffer = 0;
    render::Picture picture;
};

} // namespace qorfx::live
