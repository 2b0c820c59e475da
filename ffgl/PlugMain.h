// The FFGL entry point the host finds by name.
#pragma once

#include "ffgl/FfglAbi.h"

#include <cstdint>

FFGL_EXPORT ffgl::Mixed plugMain(uint32_t functionCode, ffgl::Mixed input, void* instance);
