// Loads the pin probe module and releases it as a host would, then asks the loader whether it is
// still mapped. Unpinned it must go (so the check can see an unload at all); pinned it must stay,
// however many references the host drops.
#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool loaded(const wchar_t* name) {
    return GetModuleHandleW(name) != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: PinCheck PROBE.dll\n");
        return 2;
    }
    const std::string path = argv[1];
    const wchar_t* name = L"qorfx_pin_probe.dll";
    std::string error;

    platform::DynamicLibrary unpinned;
    if (!unpinned.open(path, error)) {
        std::fprintf(stderr, "cannot load '%s': %s\n", path.c_str(), error.c_str());
        return 1;
    }
    unpinned.close();
    if (loaded(name)) {
        std::fprintf(stderr,
                     "FAIL: the probe stays loaded without a pin; the check below would prove nothing\n");
        return 1;
    }

    platform::DynamicLibrary pinned;
    if (!pinned.open(path, error)) {
        std::fprintf(stderr, "cannot load '%s' again: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    auto pin = reinterpret_cast<void (*)()>(pinned.symbol("pinProbe"));
    if (pin == nullptr) {
        std::fprintf(stderr, "'%s' exports no pinProbe\n", path.c_str());
        return 1;
    }
    pin();
    pin(); // later calls return at once
    const HMODULE module = GetModuleHandleW(name);
    pinned.close();
    // References a plain GetModuleHandleEx would have added are dropped too.
    for (int i = 0; i < 4 && module != nullptr; ++i) {
        FreeLibrary(module);
    }
    if (!loaded(name)) {
        std::fprintf(stderr, "FAIL: the pinned probe was unloaded when the host released it\n");
        return 1;
    }
    std::printf("the pinned module stays loaded after the host releases it\n");
    return 0;
}
