/*
 * Manages the module's plug-in objects: one prototype that answers parameter questions, and the
 * live instances, whose addresses serve as IDs. Both come from the registered factory, but only
 * instances get their defaults set and InitGL run. One mutex guards the prototype, the live list
 * and the GL loading state; set-up and teardown of instances run outside it.
 */
#include "ffgl/InstanceRegistry.h"

#include "ffgl/FFGLPluginInfo.h"
#include "platform/GlEntryPoints.h"

#include <algorithm>
#include <string>

namespace ffgl {

// An instance ID is an object address: aligned, so its low 32 bits are never 0xFFFFFFFF (FF_FAIL).
static_assert(alignof(CFFGLPlugin) > 1);

namespace {

std::unique_ptr<CFFGLPlugin> createWithFactory() {
    const CFFGLPluginInfo* info = registeredPluginInfo();
    if (info == nullptr || info->GetFactory() == nullptr) {
        return nullptr;
    }
    CFFGLPlugin* created = nullptr;
    const uint32_t result = info->GetFactory()(&created);
    // Ownership is taken before the result is checked, so an object left by a failing factory is
    // still destroyed.
    std::unique_ptr<CFFGLPlugin> instance(created);
    return result == kSuccess ? std::move(instance) : nullptr;
}

} // namespace

InstanceRegistry& InstanceRegistry::get() {
    static InstanceRegistry registry;
    return registry;
}

bool InstanceRegistry::createPrototypeLocked() {
    if (!prototype) {
        prototype = createWithFactory();
    }
    return prototype != nullptr;
}

bool InstanceRegistry::initialise() {
    std::lock_guard<std::mutex> lock(mutex);
    return createPrototypeLocked();
}

void InstanceRegistry::deinitialise() {
    std::unique_ptr<CFFGLPlugin> released;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Moved out under the lock but destroyed after it, so the plug-in's destructor does not
        // run with the mutex held.
        released = std::move(prototype);
    }
}

bool InstanceRegistry::loadGlEntryPointsOnce() {
    std::lock_guard<std::mutex> lock(mutex);
    // The outcome is remembered either way: after a failed load, later calls return false without
    // another attempt.
    if (glEntryPoints == GlEntryPoints::NotLoaded) {
        std::string error;
        glEntryPoints = platform::loadGlEntryPoints(error) ? GlEntryPoints::Loaded : GlEntryPoints::Failed;
    }
    return glEntryPoints == GlEntryPoints::Loaded;
}

CFFGLPlugin* InstanceRegistry::instantiate(const Viewport& viewport) {
    std::unique_ptr<CFFGLPlugin> instance = createWithFactory();
    if (!instance) {
        return nullptr;
    }
    // Defaults are set before InitGL, so SetFloatParameter must work without GL set-up. One
    // refused default abandons the instance.
    for (uint32_t i = 0; i < instance->GetNumParameters(); ++i) {
        if (instance->SetFloatParameter(i, instance->FindParameter(i)->defaultValue) != kSuccess) {
            return nullptr;
        }
    }
    if (!loadGlEntryPointsOnce()) {
        return nullptr;
    }
    uint32_t initResult = kFail;
    try {
        initResult = instance->InitGL(viewport);
    } catch (...) {
        // DeInitGL also follows a failed or throwing InitGL, so it must cope with a partial
        // set-up.
        instance->DeInitGL();
        throw;
    }
    if (initResult != kSuccess) {
        instance->DeInitGL();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Listed before release(): if push_back throws, the unique_ptr still owns the instance.
    live.push_back(instance.get());
    return instance.release();
}

std::vector<CFFGLPlugin*>::iterator InstanceRegistry::findLocked(void* id) {
    // The ID is compared and not dereferenced, so looking up an unknown one touches no memory
    // behind it.
    return std::find_if(live.begin(), live.end(),
                        [id](CFFGLPlugin* candidate) { return static_cast<void*>(candidate) == id; });
}

bool InstanceRegistry::deinstantiate(void* id) {
    std::unique_ptr<CFFGLPlugin> instance;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = findLocked(id);
        if (found == live.end()) {
            return false;
        }
        instance.reset(*found);
        live.erase(found);
    }
    // The instance has already left the list, so find no longer returns it while GL teardown runs.
    instance->DeInitGL();
    return true;
}

CFFGLPlugin* InstanceRegistry::find(void* id) {
    if (id == nullptr) {
        return nullptr;
    }
    // The lock covers the lookup only; the caller must not use the result once that ID is
    // deinstantiated.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = findLocked(id);
    return found != live.end() ? *found : nullptr;
}

} // namespace ffgl
