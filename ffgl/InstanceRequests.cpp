// Requests addressed to one live instance.
#include "ffgl/InstanceRegistry.h"
#include "ffgl/Requests.h"
#include "ffgl/Results.h"

#include <cmath>

namespace ffgl {

namespace {

// Runs answer(instance) for a live instance; FF_FAIL for a null or unknown instance ID.
template <typename Answer> Mixed withInstance(void* id, Answer answer) {
    CFFGLPlugin* instance = InstanceRegistry::get().find(id);
    return instance != nullptr ? answer(*instance) : failResult();
}

// As withInstance, for requests whose input is a pointer to a host record that must not be null.
template <typename Record, typename Answer>
Mixed withInstanceAndRecord(void* id, Mixed input, Answer answer) {
    const auto* record = static_cast<const Record*>(input.ptr);
    if (record == nullptr) {
        return failResult();
    }
    return withInstance(id, [&](CFFGLPlugin& instance) { return answer(instance, *record); });
}

} // namespace

Mixed getParameterDisplay(Mixed input, void* id) {
    return withInstance(
        id, [&](CFFGLPlugin& instance) { return resultPointer(instance.GetParameterDisplay(input.u32)); });
}

Mixed setParameter(Mixed input, void* id) {
    // No parameter is of a text type: the value is always float bits.
    return withInstanceAndRecord<SetParameterRecord>(
        id, input, [](CFFGLPlugin& instance, const SetParameterRecord& set) {
            return resultU32(instance.SetFloatParameter(set.index, floatFromBits(set.value.u32)));
        });
}

Mixed getParameter(Mixed input, void* id) {
    return withInstance(
        id, [&](CFFGLPlugin& instance) { return resultFloat(instance.GetFloatParameter(input.u32)); });
}

Mixed getInputStatus(Mixed input, void* id) {
    return withInstance(id,
                        [&](CFFGLPlugin& instance) { return resultU32(instance.GetInputStatus(input.u32)); });
}

Mixed processOpenGL(Mixed input, void* id) {
    // A null frame record reaches the instance, which fails it after its per-call work.
    return withInstance(id, [&](CFFGLPlugin& instance) {
        return resultU32(instance.ProcessOpenGL(static_cast<const ProcessOpenGLRecord*>(input.ptr)));
    });
}

Mixed deinstantiateGL(Mixed, void* id) {
    return InstanceRegistry::get().deinstantiate(id) ? successResult() : failResult();
}

Mixed setTime(Mixed input, void* id) {
    return withInstanceAndRecord<double>(id, input, [](CFFGLPlugin& instance, const double& seconds) {
        if (!std::isfinite(seconds)) {
            return failResult();
        }
        instance.SetTime(seconds);
        return successResult();
    });
}

Mixed connect(Mixed, void* id) {
    return withInstance(id, [](CFFGLPlugin& instance) {
        instance.Connect();
        return successResult();
    });
}

Mixed disconnect(Mixed, void* id) {
    return withInstance(id, [](CFFGLPlugin& instance) {
        instance.Disconnect();
        return successResult();
    });
}

Mixed resize(Mixed input, void* id) {
    return withInstanceAndRecord<Viewport>(id, input, [](CFFGLPlugin& instance, const Viewport& viewport) {
        instance.Resize(viewport);
        return successResult();
    });
}

Mixed setBeatInfo(Mixed input, void* id) {
    return withInstanceAndRecord<BeatInfoRecord>(id, input,
                                                 [](CFFGLPlugin& instance, const BeatInfoRecord& beat) {
                                                     instance.SetBeatInfo(beat.bpm, beat.barPhase);
                                                     return successResult();
                                                 });
}

Mixed setHostInfo(Mixed input, void* id) {
    return withInstanceAndRecord<HostInfoRecord>(id, input,
                                                 [](CFFGLPlugin& instance, const HostInfoRecord& host) {
                                                     instance.SetHostInfo(host.name, host.version);
                                                     return successResult();
                                                 });
}

Mixed setSampleRate(Mixed input, void* id) {
    return withInstance(id, [&](CFFGLPlugin& instance) {
        instance.SetSampleRate(input.u32);
        return successResult();
    });
}

Mixed enableCapability(Mixed input, void* id) {
    return withInstance(id, [&](CFFGLPlugin& instance) {
        return instance.EnableCapability(input.u32) ? successResult() : failResult();
    });
}

} // namespace ffgl
