/*
 * Opens a DLL from a UTF-8 path and looks up its exports. The path is converted to UTF-16 before
 * loading, and a failed load comes back as the system's message, converted to UTF-8 again. At most
 * one module is held, since opening first closes the earlier one, even if the new load then fails.
 */
#include "platform/DynamicLibrary.h"

#include <windows.h>

namespace platform {

namespace {

// Paths arrive as UTF-8; the wide API takes any name, whatever the system's ANSI code page.
bool toUtf16(const std::string& text, std::wstring& wide) {
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (text.empty()) {
        wide.clear();
        return true;
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures. As the byte count is passed, no terminator is counted: the six
    // bytes of "é.dll" give a length of 5.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.assign(static_cast<size_t>(length), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) ==
           length;
}

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function writes the address of its own buffer into `text`, hence
    // the cast; LocalFree gives that buffer back.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        message.assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr,
                            nullptr);
    }
    LocalFree(text);
    // System messages usually end in a line break, which would split the caller's error text.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "Windows error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

} // namespace

bool DynamicLibrary::open(const std::string& path, std::string& error) {
    close();
    std::wstring widePath;
    if (!toUtf16(path, widePath)) {
        error = "the path is not valid UTF-8";
        return false;
    }
    // No message box for a missing dependency: the reason goes back to the caller instead.
    DWORD previousMode = 0;
    // The mode is set for this thread only, so the host's other threads keep theirs.
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode) != 0;
    HMODULE module = LoadLibraryW(widePath.c_str());
    // Read straight after the load, because restoring the error mode may overwrite the last error.
    const DWORD code = GetLastError();
    if (modeSet) {
        SetThreadErrorMode(previousMode, nullptr);
    }
    if (module == nullptr) {
        error = systemMessage(code);
        return false;
    }
    handle = module;
    return true;
}

void DynamicLibrary::close() {
    if (handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

} // namespace platform
