#pragma once

namespace fx {

// Body of the pass "copy": the input at the full-screen coordinate, clamped to 0..1 and scaled by
// the used fraction of the input texture, unchanged.
extern const char copyPassSource[];

} // namespace fx
