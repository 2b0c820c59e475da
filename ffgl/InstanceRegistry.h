// The instances the module has handed to the host, and the prototype instance that answers the
// host's parameter questions. Process-wide; host threads may call in concurrently.
#pragma once

#include "ffgl/FFGLPlugin.h"
#include "ffgl/FfglAbi.h"
#include "ffgl/Results.h"

#include <memory>
#include <mutex>
#include <vector>

namespace ffgl {

class InstanceRegistry {
  public:
    static InstanceRegistry& get();

    // Creates the prototype unless it exists; false when there is no factory or it fails.
    bool initialise();
    void deinitialise();

    // Runs answer(prototype) while the prototype cannot go away; kFail when there is none.
    template <typename Answer> Mixed withPrototype(Answer answer);

    // Creates an instance, pushes every registered default into it, loads the GL entry points once
    // per process and initialises its GL. Null on any failure; nothing is left behind.
    CFFGLPlugin* instantiate(const Viewport& viewport);
    // DeInitGL, then deletion. False for a pointer that is not a live instance.
    bool deinstantiate(void* id);
    // The live instance behind an instance ID from the host, or null.
    CFFGLPlugin* find(void* id);

  private:
    enum class GlEntryPoints { NotLoaded, Loaded, Failed };

    bool createPrototypeLocked();
    bool loadGlEntryPointsOnce();
    std::vector<CFFGLPlugin*>::iterator findLocked(void* id);

    std::mutex mutex;
    std::unique_ptr<CFFGLPlugin> prototype;
    std::vector<CFFGLPlugin*> live;
    GlEntryPoints glEntryPoints = GlEntryPoints::NotLoaded;
};

template <typename Answer> Mixed InstanceRegistry::withPrototype(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!createPrototypeLocked()) {
        return failResult();
    }
    return answer(static_cast<const CFFGLPlugin&>(*prototype));
}

} // namespace ffgl
