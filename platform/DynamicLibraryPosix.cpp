/*
 * Opens a shared object with dlopen and looks up its symbols, holding at most one handle: opening
 * again closes the earlier module first.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

bool DynamicLibrary::open(const std::string& path, std::string& error) {
    close();
    // RTLD_NOW reports unresolved symbols here, not at a later call; RTLD_LOCAL keeps the module's
    // symbols from resolving those of others.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown dlopen failure";
        return false;
    }
    return true;
}

void DynamicLibrary::close() {
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

} // namespace platform
