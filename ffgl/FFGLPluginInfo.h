// The module's identity towards the host (requests 0 and 13) and its instance factory. One static
// object registers itself when the module loads, so both answers work before initialisation.
#pragma once

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FfglAbi.h"

#include <string>

namespace ffgl {

// A picture for the host's effect browser: width x height RGBA bytes, top row first.
struct Thumbnail {
    uint32_t width;
    uint32_t height;
    const uint8_t* rgba;
};

struct PluginIdentity {
    const char* uniqueId; // the first 4 characters are used
    const char* name;     // the first 16 characters are used
    uint32_t apiMajorVersion;
    uint32_t apiMinorVersion;
    uint32_t pluginMajorVersion;
    uint32_t pluginMinorVersion;
    uint32_t pluginType;
    const char* description;
    const char* about;
    const Thumbnail* thumbnail; // null or empty: the module has none
};

class CFFGLPluginInfo {
  public:
    CFFGLPluginInfo(PluginFactory factory, const PluginIdentity& identity);
    ~CFFGLPluginInfo();
    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    const PluginInfoRecord* GetPluginInfo() const { return &info; }
    const ExtendedInfoRecord* GetExtendedInfo() const { return &extendedInfo; }
    PluginFactory GetFactory() const { return factory; }
    // Null when the module has no thumbnail.
    const Thumbnail* GetThumbnail() const { return thumbnail; }

  private:
    PluginFactory factory;
    PluginInfoRecord info;
    std::string description;
    std::string about;
    ExtendedInfoRecord extendedInfo;
    const Thumbnail* thumbnail;
};

// The module's registered information, or null before registration.
const CFFGLPluginInfo* registeredPluginInfo();

} // namespace ffgl
