#include "tests/support/ModuleDriver.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qorfx::test {

namespace {

constexpr uintptr_t kGarbageHighHalf = 0xA5A5A5A500000000u;

} // namespace

uint64_t raw(ffgl::Mixed result) {
    uint64_t value = 0;
    std::memcpy(&value, &result, sizeof value);
    return value;
}

float asFloat(ffgl::Mixed result) {
    float value = 0.0f;
    std::memcpy(&value, &result.u32, sizeof value);
    return value;
}

ffgl::Mixed u32Input(uint32_t value) {
    ffgl::Mixed input;
    input.ptr = reinterpret_cast<void*>(kGarbageHighHalf | value);
    return input;
}

ffgl::Mixed pointerInput(const void* pointer) {
    ffgl::Mixed input;
    input.ptr = const_cast<void*>(pointer);
    return input;
}

std::vector<std::string>& deliveredLog() {
    static std::vector<std::string> messages;
    return messages;
}

void receiveLog(char* message) {
    deliveredLog().emplace_back(message);
}

ModuleDriver::~ModuleDriver() {
    library.close();
    if (!copyPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(copyPath, ignored);
    }
}

std::string ModuleDriver::load(const std::string& path, bool privateCopy) {
    std::string loadPath = path;
    if (privateCopy) {
        // Unique across the test processes that ctest runs side by side.
        static const auto processStamp = std::chrono::steady_clock::now().time_since_epoch().count();
        static std::atomic<int> copies{0};
        const std::filesystem::path source(path);
        copyPath = (std::filesystem::temp_directory_path() /
                    (source.stem().string() + "-" + std::to_string(processStamp) + "-" +
                     std::to_string(++copies) + source.extension().string()))
                       .string();
        std::error_code failure;
        std::filesystem::copy_file(source, copyPath, std::filesystem::copy_options::overwrite_existing,
                                   failure);
        if (failure) {
            return "cannot copy '" + path + "': " + failure.message();
        }
        loadPath = copyPath;
    }
    std::string error;
    if (!library.open(loadPath, error)) {
        return "cannot load '" + loadPath + "': " + error;
    }
    plugMain = reinterpret_cast<ffgl::PlugMainFunction>(library.symbol("plugMain"));
    setLogCallbackFunction = reinterpret_cast<ffgl::SetLogCallbackFunction>(library.symbol("SetLogCallback"));
    if (plugMain == nullptr || setLogCallbackFunction == nullptr) {
        return "'" + path + "' lacks plugMain or SetLogCallback";
    }
    return "";
}

ffgl::Mixed ModuleDriver::call(uint32_t code, ffgl::Mixed input, void* instance) const {
    return plugMain(code, input, instance);
}

ffgl::Mixed ModuleDriver::callU32(uint32_t code, uint32_t input, void* instance) const {
    return call(code, u32Input(input), instance);
}

ffgl::Mixed ModuleDriver::callPointer(uint32_t code, const void* input, void* instance) const {
    return call(code, pointerInput(input), instance);
}

void ModuleDriver::setLogCallback(ffgl::LogCallback callback) const {
    setLogCallbackFunction(callback);
}

void* ModuleDriver::instantiate(uint32_t width, uint32_t height) const {
    const ffgl::Viewport viewport{0, 0, width, height};
    const ffgl::Mixed result = callPointer(ffgl::kInstantiateGL, &viewport);
    return raw(result) == kFailResult ? nullptr : result.ptr;
}

uint64_t ModuleDriver::setParameter(void* instance, uint32_t index, float value) const {
    ffgl::SetParameterRecord record{};
    record.index = index;
    std::memcpy(&record.value.u32, &value, sizeof value);
    return raw(callPointer(ffgl::kSetParameter, &record, instance));
}

float ModuleDriver::parameter(void* instance, uint32_t index) const {
    return asFloat(callU32(ffgl::kGetParameter, index, instance));
}

std::string ModuleDriver::display(void* instance, uint32_t index) const {
    const ffgl::Mixed result = callU32(ffgl::kGetParameterDisplay, index, instance);
    if (raw(result) == kFailResult) {
        return "<FF_FAIL>";
    }
    return result.ptr != nullptr ? static_cast<const char*>(result.ptr) : "<null>";
}

} // namespace qorfx::test
