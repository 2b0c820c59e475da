// The host's own GL side: its context, the input texture it hands to the plug-in, the
// framebuffer the plug-in draws into, and a check of the state contract after each call.
#pragma once

#include "platform/HeadlessGlContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::host {

// An OpenGL 4.1 core context without a window, current on this thread, entry points loaded.
bool createHostContext(platform::HeadlessGlContext& context, std::string& error);

// RGBA8 pixels, 4 bytes each, bottom row first (GL order).
using PixelsRgba8 = std::vector<uint8_t>;

class HostTexture {
  public:
    // Allocates hardwareWidth x hardwareHeight RGBA8, linear filtering, clamped; cleared to 0.
    bool create(uint32_t hardwareWidth, uint32_t hardwareHeight);
    // Writes a width x height picture into the lower-left corner.
    void upload(uint32_t width, uint32_t height, const uint8_t* pixels);
    void release();
    uint32_t id() const { return texture; }
    uint32_t hardwareWidth() const { return hwWidth; }
    uint32_t hardwareHeight() const { return hwHeight; }

  private:
    uint32_t texture = 0;
    uint32_t hwWidth = 0;
    uint32_t hwHeight = 0;
};

class HostFramebuffer {
  public:
    bool create(uint32_t width, uint32_t height);
    // Binds it and sets the viewport, as a host does before each plug-in call.
    void bind() const;
    PixelsRgba8 read() const;
    void release();
    uint32_t fbo() const { return framebuffer; }
    // The colour texture, for a context that shares objects with this one (framebuffers are not shared).
    uint32_t texture() const { return colour; }
    uint32_t width() const { return w; }
    uint32_t height() const { return h; }

  private:
    uint32_t framebuffer = 0;
    uint32_t colour = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

// Every way the current GL state differs from the default state that plug-ins must leave behind
// (program, texture units and targets, buffer bindings, vertex array, blend, depth, cull, polygon
// mode, colour mask); empty when it matches.
std::vector<std::string> glStateDeviations();

} // namespace qorfx::host
