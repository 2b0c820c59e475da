/*
 * Fills the module's identity records once and publishes their owner through a file-level pointer,
 * so later requests read finished records. The constructor copies the texts from a PluginIdentity
 * and registers itself as its last step; the destructor withdraws that registration. The extended
 * record points into strings owned by the same object, so those pointers hold only while it lives.
 */
#include "ffgl/FFGLPluginInfo.h"

#include <cstring>

namespace ffgl {

namespace {

const CFFGLPluginInfo* registered = nullptr;

// Fixed-width host field: copied up to the first NUL, the rest zero, no terminator when full.
template <size_t N> void copyFixedWidth(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text != nullptr) {
        // strnlen looks at no more than N characters, so a 20-character name fills the 16-byte
        // field with its first 16.
        std::memcpy(field, text, strnlen(text, N));
    }
}

} // namespace

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory pluginFactory, const PluginIdentity& identity)
    : factory(pluginFactory), info{},
      description(identity.description != nullptr ? identity.description : ""),
      about(identity.about != nullptr ? identity.about : ""), extendedInfo{},
      thumbnail(identity.thumbnail != nullptr && identity.thumbnail->width > 0 &&
                        identity.thumbnail->height > 0 && identity.thumbnail->rgba != nullptr
                    ? identity.thumbnail
                    : nullptr) {
    info.apiMajorVersion = identity.apiMajorVersion;
    info.apiMinorVersion = identity.apiMinorVersion;
    copyFixedWidth(info.uniqueId, identity.uniqueId);
    copyFixedWidth(info.pluginName, identity.name);
    info.pluginType = identity.pluginType;
    extendedInfo.pluginMajorVersion = identity.pluginMajorVersion;
    extendedInfo.pluginMinorVersion = identity.pluginMinorVersion;
    extendedInfo.description = description.c_str();
    extendedInfo.about = about.c_str();
    registered = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
    // An object constructed later may have taken over the pointer; its registration then stays.
    if (registered == this) {
        registered = nullptr;
    }
}

const CFFGLPluginInfo* registeredPluginInfo() {
    return registered;
}

} // namespace ffgl
