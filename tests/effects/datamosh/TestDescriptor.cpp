// The descriptor the framework reads (its name labels the main program, its parameter count sizes
// uP), for a test binary that links no plug-in module.
#include "effects/datamosh/Datamosh.h"
#include "plugin/EffectDescriptor.h"

namespace fx {
const EffectDescriptor effectDescriptor = {
    "TsDm", "Datamosh Under Test", "datamosh-under-test", "datamosh test binary", 0, nullptr,
    8,      &createDatamosh};
} // namespace fx
