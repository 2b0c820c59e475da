#include "platform/ThreadName.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows before 10 (1607) and older mingw import libraries lack it: looked up at run time.
SetThreadDescriptionFn setThreadDescription() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<SetThreadDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
}

} // namespace

void nameCurrentThread(const char* name) {
    static const SetThreadDescriptionFn describe = setThreadDescription();
    if (describe == nullptr) {
        return;
    }
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    describe(GetCurrentThread(), wide.c_str());
}

} // namespace platform
