#include "ffgl/FFGLPlugin.h"

namespace ffgl {

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    // The host's texts are only borrowed for the call.
    hostName = name != nullptr ? name : "";
    hostVersion = version != nullptr ? version : "";
}

} // namespace ffgl
