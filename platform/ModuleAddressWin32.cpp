#include "platform/ModuleAddress.h"

#include <windows.h>

namespace platform {

static_assert((GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN) == 5);

bool pinModuleContaining(const void* address) {
    HMODULE module = nullptr;
    // Pinned, the loader keeps the module mapped whatever FreeLibrary calls the host makes later,
    // so worker threads still running in it are safe.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              static_cast<LPCWSTR>(address), &module) != 0;
}

} // namespace platform
