#pragma once

#include "fx/effect/FrameContext.h"

namespace fx {

// What the host adapter knows of an effect. All calls come on the host's GL thread; the destructor
// frees CPU state only, GL objects are gone by then through releaseGL.
class Effect {
  public:
    virtual ~Effect() = default;
    virtual bool initGL() = 0;
    virtual void releaseGL() = 0;
    virtual void render(const FrameContext& ctx) = 0;
    virtual bool wantsSubject(const float* params) = 0;
    // Forget all history between frames: the next frame starts afresh.
    virtual void reset() = 0;
};

} // namespace fx
