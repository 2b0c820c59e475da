// How a parameter row is registered with the FFGL host side.
#pragma once

#include "ffgl/FFGLPluginManager.h"
#include "fx/effect/EffectDescriptor.h"

#include <cstdint>

namespace fx {

// Registers row `index`, one parameter completely before the next.
void registerParam(ffgl::CFFGLPluginManager& manager, uint32_t index, const ParamSpec& row);

} // namespace fx
