#pragma once

namespace fx {

// Keeps this module loaded until the process ends, so worker threads that outlive their instance
// never run in unloaded code. Host thread only; the first call pins, later calls return at once.
void pinModuleOnce();

} // namespace fx
