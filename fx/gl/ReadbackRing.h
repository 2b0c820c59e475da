// Pixel-pack buffers that read-backs go into without the render thread waiting: glReadPixels into
// a free buffer, a fence after it, and the buffer counted finished once a poll of its fence at zero
// time-out finds the GPU done. A plain record: create and release are explicit, release is safe in
// any state, and no GL call runs in a destructor.
#pragma once

#include "fx/gl/Gl.h"

#include <cstdint>

namespace fx {

struct ReadbackRing {
    static constexpr int32_t kMaxBuffers = 3;

    GLuint buffers[kMaxBuffers] = {};
    GLsync fences[kMaxBuffers] = {}; // none: the buffer is not in flight
    int32_t count = 0;

    // `count` buffers (at most kMaxBuffers) of `bytes` each, none in flight; a buffer kept from an
    // earlier create is reused.
    void create(int32_t bufferCount, GLsizeiptr bytes);
    void release();

    // The first buffer not in flight and not `except`, or -1.
    int32_t freeBuffer(int32_t except = -1) const;
    bool inFlight(int32_t i) const { return fences[i] != nullptr; }
    // After the read into buffer i: from now on it is in flight.
    void fence(int32_t i);
    // Polls buffer i's fence at zero time-out; once the GPU is done the fence is deleted and the
    // buffer is no longer in flight.
    bool finished(int32_t i);
    // Waits up to `nanoseconds` for buffer i (offline only: a show never waits); as finished().
    bool waitFinished(int32_t i, GLuint64 nanoseconds);
    // Buffer i's first `length` bytes mapped for reading, or null; unmap() gives them back.
    const void* map(int32_t i, GLsizeiptr length) const;
    void unmap(int32_t i) const;
};

} // namespace fx
