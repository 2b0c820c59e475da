// Reads what the window shows without waiting for the GPU: each read goes into a pixel-pack buffer
// of a small ring, fenced, and is taken once its fence has passed. A read that finds its buffer still
// busy drops the oldest picture instead of waiting.
#pragma once

#include "tools/host-tool/media/Picture.h"

#include <array>
#include <cstdint>

typedef struct __GLsync* GLsync;

namespace qorfx::live {

class FrameCapture {
  public:
    FrameCapture() = default;
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Starts reading the window's back buffer (what compose drew, before present), shown `seconds`
    // into the show.
    void start(int width, int height, double seconds);
    // The oldest started read, when it has finished (with `wait`, whether or not it has): opaque,
    // top row first, as the window shows it, and its time. False when none is ready.
    bool take(hosttool::Picture& picture, double& seconds, bool wait = false);
    int64_t dropped() const { return droppedReads; }
    // Deletes the buffers; safe in any state. The window's context must be current.
    void release();

  private:
    struct Slot {
        uint32_t buffer = 0;
        GLsync fence = nullptr;
        int width = 0;
        int height = 0;
        double seconds = 0.0;
    };
    static constexpr size_t kSlots = 3;
    std::array<Slot, kSlots> slots;
    size_t oldest = 0;
    size_t inFlight = 0;
    int64_t droppedReads = 0;
};

} // namespace qorfx::live
