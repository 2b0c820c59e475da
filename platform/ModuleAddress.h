// Keeping the module that contains a given address loaded until the process ends.
#pragma once

namespace platform {

// Pins the module containing `address` (dladdr + dlopen(RTLD_NODELETE) on Linux,
// GetModuleHandleExW with the from-address and pin flags on Windows). True when pinned.
bool pinModuleContaining(const void* address);

} // namespace platform
