// A test host: loads a built plug-in module and drives it only through plugMain and SetLogCallback,
// with the numeric function codes and record layouts a real host uses.
#pragma once

#include "ffgl/FfglAbi.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

constexpr uint64_t kFailResult = 0xFFFFFFFFu; // FF_FAIL, high half zero

// The whole 8-byte answer as one number, so that the high half is checked as well.
uint64_t raw(ffgl::Mixed result);
float asFloat(ffgl::Mixed result);
// An integer input as hosts write it: only the low half is set; the high half holds garbage.
ffgl::Mixed u32Input(uint32_t value);
ffgl::Mixed pointerInput(const void* pointer);

// The host's log: what the modules delivered through receiveLog, oldest first.
std::vector<std::string>& deliveredLog();
void receiveLog(char* message);

class ModuleDriver {
  public:
    ModuleDriver() = default;
    ModuleDriver(const ModuleDriver&) = delete;
    ModuleDriver& operator=(const ModuleDriver&) = delete;
    ~ModuleDriver();

    // "" on success, else the reason. With privateCopy the module is loaded from a fresh copy of its
    // file, so its process-wide state (prototype, log channel, GL entry points) starts anew whatever
    // ran before in this process.
    std::string load(const std::string& path, bool privateCopy = false);

    ffgl::Mixed call(uint32_t code, ffgl::Mixed input, void* instance = nullptr) const;
    ffgl::Mixed callU32(uint32_t code, uint32_t input, void* instance = nullptr) const;
    ffgl::Mixed callPointer(uint32_t code, const void* input, void* instance = nullptr) const;
    void setLogCallback(ffgl::LogCallback callback) const;

    // 18 with the viewport (0, 0, width, height); null when the module answered FF_FAIL.
    void* instantiate(uint32_t width, uint32_t height) const;
    // 8 with a set-parameter record carrying the float bits.
    uint64_t setParameter(void* instance, uint32_t index, float value) const;
    // 9, as a float.
    float parameter(void* instance, uint32_t index) const;
    // 7, as text; "<FF_FAIL>" or "<null>" when the module gave no text.
    std::string display(void* instance, uint32_t index) const;

  private:
    platform::DynamicLibrary library;
    ffgl::PlugMainFunction plugMain = nullptr;
    ffgl::SetLogCallbackFunction setLogCallbackFunction = nullptr;
    std::string copyPath;
};

} // namespace qorfx::test
