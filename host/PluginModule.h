#pragma once

#include "ffgl/FfglAbi.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::host {

struct PluginIdentity {
    std::string id;   // 4 characters
    std::string name; // at most 16 characters
    uint32_t apiMajor = 0;
    uint32_t apiMinor = 0;
    uint32_t type = 0;
    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    std::string description;
    std::string about;
};

struct ParameterElement {
    std::string name;
    float value = 0.0f;
};

struct ParameterInfo {
    uint32_t index = 0;
    std::string name;
    uint32_t type = 0;
    float defaultValue = 0.0f;
    std::string group;
    std::vector<ParameterElement> elements; // option parameters only
    float minimum = 0.0f;                   // the range the host sends values in
    float maximum = 1.0f;
};

// Text and file parameters are sent and read as strings, not floats.
inline bool isStringType(uint32_t type) {
    return type == ffgl::kTypeText || type == ffgl::kTypeFile;
}

// The plug-in's answers to the capability queries (10).
struct PluginCapabilities {
    bool setTime = false; // takes the clock through set time (20)
    bool topLeftTextures = false;
    uint32_t minimumInputs = 0;
    uint32_t maximumInputs = 0;
};

// The plug-in's thumbnail (42) unpacked: RGBA bytes, top row first.
struct Thumbnail {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Where the plug-in's log lines go; the host's log function is process-wide, like in a real host.
void setPluginLogSink(std::function<void(const char*)> sink);

// An FFGL 2.x plug-in module, driven only through plugMain and SetLogCallback, in the order real
// hosts use: load, SetLogCallback, initialise (34), info (0), extended info (13), capabilities
// (10), parameters (4, then per parameter name, type, default and range, group and elements).
class PluginModule {
  public:
    PluginModule() = default;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    ~PluginModule();

    bool load(const std::string& path, std::string& error);
    // De-initialises (2) and unloads. Instances must be gone first.
    void unload();

    ffgl::Mixed call(uint32_t code, ffgl::Mixed input, void* instance = nullptr) const;
    uint32_t callU32(uint32_t code, uint32_t input, void* instance = nullptr) const;

    const PluginIdentity& identity() const { return pluginIdentity; }
    const std::vector<ParameterInfo>& parameters() const { return parameterList; }
    const PluginCapabilities& capabilities() const { return pluginCapabilities; }
    // Asks for the thumbnail as a host's effect browser does: the size first, then the pixels. False
    // when the plug-in has none (or answers a size no host would take).
    bool readThumbnail(Thumbnail& thumbnail) const;
    // Index of the parameter with this name, or -1.
    int findParameter(const std::string& name) const;
    bool isLoaded() const { return plugMain != nullptr; }

  private:
    bool readIdentity(std::string& error);
    void readCapabilities();
    void readParameters();

    platform::DynamicLibrary library;
    ffgl::PlugMainFunction plugMain = nullptr;
    PluginIdentity pluginIdentity;
    PluginCapabilities pluginCapabilities;
    std::vector<ParameterInfo> parameterList;
};

float floatFromBits(uint32_t bits);
uint32_t bitsFromFloat(float value);

} // namespace qorfx::host
