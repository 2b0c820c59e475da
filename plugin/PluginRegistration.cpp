// The module's identity, registered when the module loads, from its effect descriptor.
#include "ffgl/FFGLPluginInfo.h"
#include "fx/effect/EffectDescriptor.h"
#include "plugin/FxPlugin.h"
#include "plugin/ModuleThumbnail.h"

namespace fx {

namespace {

constexpr char kMakerCredit[] = "Made by Qor FX";

uint32_t createInstance(ffgl::CFFGLPlugin** instance) {
    *instance = new FxPlugin();
    return ffgl::kSuccess;
}

// The descriptor and the thumbnail are constant-initialised data, so they are complete before this runs.
const ffgl::CFFGLPluginInfo pluginInfo(createInstance,
                                       {effectDescriptor.id, effectDescriptor.name, 2, 1, 1, 0, ffgl::kEffect,
                                        effectDescriptor.description, kMakerCredit, &moduleThumbnail});

} // namespace

} // namespace fx
