#include "platform/ModuleAddress.h"

#include <dlfcn.h>

namespace platform {

bool pinModuleContaining(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    // A second reference that is never closed, and RTLD_NODELETE so that even a later dlclose
    // by the host leaves the code mapped for worker threads still running in it.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

} // namespace platform
