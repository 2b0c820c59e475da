// Loading a module and finding its symbols: dlopen on Linux, LoadLibraryW on Windows.
#pragma once

#include <string>

namespace platform {

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary();

    // False with the system's reason in `error` when the module cannot be loaded.
    bool open(const std::string& path, std::string& error);
    void close();
    void* symbol(const char* name) const;
    bool isOpen() const { return handle != nullptr; }

  private:
    void* handle = nullptr;
};

} // namespace platform
