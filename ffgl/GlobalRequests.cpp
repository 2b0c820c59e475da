// Requests about the plug-in and its parameters, answered without an instance.
#include "ffgl/FFGLPluginInfo.h"
#include "ffgl/InstanceRegistry.h"
#include "ffgl/Requests.h"
#include "ffgl/Results.h"

#include <algorithm>
#include <cstring>

namespace ffgl {

namespace {

// Answers from the prototype's registration of parameter `index`; FF_FAIL for an unknown index.
template <typename Answer> Mixed withParameter(uint32_t index, Answer answer) {
    // The answer callable runs only for a registered index, so callers can use the parameter
    // without a null check.
    return InstanceRegistry::get().withPrototype([&](const CFFGLPlugin& prototype) {
        const ParameterInfo* parameter = prototype.FindParameter(index);
        return parameter != nullptr ? answer(*parameter) : failResult();
    });
}

} // namespace

// The host gets the address of the record inside the registered object, so that object must
// outlive the host's use of it.
Mixed getInfo(Mixed, void*) {
    const CFFGLPluginInfo* info = registeredPluginInfo();
    return info != nullptr ? resultPointer(info->GetPluginInfo()) : failResult();
}

Mixed getExtendedInfo(Mixed, void*) {
    const CFFGLPluginInfo* info = registeredPluginInfo();
    return info != nullptr ? resultPointer(info->GetExtendedInfo()) : failResult();
}

Mixed initialise(Mixed, void*) {
    // A repeated call succeeds without building a second prototype, since the registry keeps the
    // one it has.
    return InstanceRegistry::get().initialise() ? successResult() : failResult();
}

// Drops only the prototype; live instances stay until they are deinstantiated. Success is reported
// even when there was no prototype to release.
Mixed deinitialise(Mixed, void*) {
    InstanceRegistry::get().deinitialise();
    return successResult();
}

Mixed getPluginShortName(Mixed, void*) {
    // Null for every module: no short name is offered.
    return resultPointer(nullptr);
}

Mixed getPluginCaps(Mixed input, void*) {
    return InstanceRegistry::get().withPrototype([&](const CFFGLPlugin& prototype) {
        switch (input.u32) {
        case kCapSetTime:
            // SetTime belongs to the instance base, so the answer is the same for every plug-in.
            return resultU32(kTrue);
        case kCapMinInputs:
            // The input limits are answered as counts, not as yes or no: a plug-in that set 1 and
            // 2 gives 1 here and 2 for the maximum.
            return resultU32(prototype.GetMinInputs());
        case kCapMaxInputs:
            return resultU32(prototype.GetMaxInputs());
        case kCapTopLeftTextureOrientation:
            return resultU32(prototype.SupportsTopLeftTextureOrientation() ? kTrue : kFalse);
        default:
            // kCapOfflineRendering also ends up here and is denied, as it is enabled per instance
            // through request 49.
            return resultU32(kFalse);
        }
    });
}

Mixed getNumParameters(Mixed, void*) {
    return InstanceRegistry::get().withPrototype(
        [](const CFFGLPlugin& prototype) { return resultU32(prototype.GetNumParameters()); });
}

Mixed getParameterName(Mixed input, void*) {
    return InstanceRegistry::get().withPrototype([&](const CFFGLPlugin& prototype) {
        const ParameterInfo* parameter = prototype.FindParameter(input.u32);
        // An unknown index gives a null text pointer instead of the failure value used by
        // withParameter. The characters belong to the prototype, so the pointer is good only while
        // the prototype exists.
        return resultPointer(parameter != nullptr ? parameter->name.c_str() : nullptr);
    });
}

Mixed getParameterDefault(Mixed input, void*) {
    // The float travels as its bit pattern. The bits of FF_FAIL form a NaN, so no ordinary default
    // can be taken for a failure.
    return withParameter(input.u32,
                         [](const ParameterInfo& parameter) { return resultFloat(parameter.defaultValue); });
}

Mixed getParameterType(Mixed input, void*) {
    return withParameter(input.u32, [](const ParameterInfo& parameter) { return resultU32(parameter.type); });
}

Mixed getNumParameterElements(Mixed input, void*) {
    // A known parameter without elements answers 0 and an unknown index fails; GetNumElements
    // would give 0 for both.
    return withParameter(input.u32, [](const ParameterInfo& parameter) {
        return resultU32(static_cast<uint32_t>(parameter.elements.size()));
    });
}

Mixed getParameterUsage(Mixed input, void*) {
    return withParameter(input.u32, [](const ParameterInfo&) { return resultU32(0); }); // standard, not FFT
}

Mixed getParameterVisibility(Mixed input, void*) {
    return withParameter(input.u32, [](const ParameterInfo&) { return resultU32(kTrue); });
}

Mixed getNumElementSeparators(Mixed input, void*) {
    return withParameter(input.u32, [](const ParameterInfo&) { return resultU32(0); });
}

Mixed getParameterElementName(Mixed input, void*) {
    const auto* query = static_cast<const ElementQuery*>(input.ptr);
    if (query == nullptr) {
        return failResult();
    }
    return InstanceRegistry::get().withPrototype([&](const CFFGLPlugin& prototype) {
        const ParameterInfo* parameter = prototype.FindParameter(query->parameter);
        // The null test has to come first, as the element check reads through the pointer. Either
        // miss gives a null name.
        if (parameter == nullptr || query->element >= parameter->elements.size()) {
            return resultPointer(nullptr);
        }
        return resultPointer(parameter->elements[query->element].name.c_str());
    });
}

Mixed getParameterElementValue(Mixed input, void*) {
    const auto* query = static_cast<const ElementQuery*>(input.ptr);
    if (query == nullptr) {
        return failResult();
    }
    return withParameter(query->parameter, [&](const ParameterInfo& parameter) {
        // The parameter may exist without this element, so a second failure answer is needed. With
        // three elements, 2 is the last index accepted.
        return query->element < parameter.elements.size()
                   ? resultFloat(parameter.elements[query->element].value)
                   : failResult();
    });
}

Mixed getSeparatorElementIndex(Mixed input, void*) {
    const auto* query = static_cast<const ElementQuery*>(input.ptr);
    if (query == nullptr) {
        return failResult();
    }
    // Agrees with getNumElementSeparators, which reports 0 for each known parameter.
    return withParameter(query->parameter, [](const ParameterInfo&) { return resultU32(kNoSeparator); });
}

Mixed getRange(Mixed input, void*) {
    auto* range = static_cast<RangeRecord*>(input.ptr);
    if (range == nullptr) {
        return failResult();
    }
    // The record is both question and answer: parameter is read, min and max are written. For an
    // unknown parameter they keep what the host put there.
    return withParameter(range->parameter, [&](const ParameterInfo&) {
        range->min = 0.0f; // no parameter registers a range of its own
        range->max = 1.0f;
        return successResult();
    });
}

Mixed getParameterGroup(Mixed input, void*) {
    const auto* request = static_cast<const GetStringRecord*>(input.ptr);
    if (request == nullptr || request->buffer == nullptr || request->maxToWrite == 0) {
        return failResult();
    }
    return withParameter(request->parameter, [&](const ParameterInfo& parameter) {
        // The host zero-fills its buffer; no terminator is written.
        const size_t count = std::min<size_t>(parameter.group.size(), request->maxToWrite);
        // An 11-character group with maxToWrite 8 gives its first 8 characters. An ungrouped
        // parameter copies nothing and still succeeds.
        std::memcpy(request->buffer, parameter.group.data(), count);
        return successResult();
    });
}

Mixed getThumbnail(Mixed input, void*) {
    auto* record = static_cast<ThumbnailRecord*>(input.ptr);
    if (record == nullptr) {
        return failResult();
    }
    const CFFGLPluginInfo* info = registeredPluginInfo();
    const Thumbnail* thumbnail = info != nullptr ? info->GetThumbnail() : nullptr;
    if (thumbnail == nullptr) {
        // The size is cleared before failing, so a host that reads the record anyway finds an
        // empty picture.
        record->width = 0;
        record->height = 0;
        return failResult();
    }
    // Written even without a buffer, so the host can ask for the size first, allocate width x
    // height x 4 bytes and ask again.
    record->width = thumbnail->width;
    record->height = thumbnail->height;
    if (record->buffer != nullptr) {
        // One native-order word per pixel, so the host reads R in the top byte whatever its endianness.
        auto* out = static_cast<uint8_t*>(record->buffer);
        // Widened before the multiplication, so the product is formed in size_t and not in 32
        // bits.
        const size_t count = static_cast<size_t>(thumbnail->width) * thumbnail->height;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = thumbnail->rgba + i * 4;
            // The bytes 11 22 33 44 (hex) become the word 0x11223344. Each byte is widened first,
            // as shifting it by 24 as a signed int could overflow.
            const uint32_t word = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                  static_cast<uint32_t>(p[2]) << 8 | p[3];
            // memcpy spares the host's buffer any alignment requirement.
            std::memcpy(out + i * 4, &word, 4);
        }
    }
    return successResult();
}

Mixed instantiateGL(Mixed input, void*) {
    const auto* viewport = static_cast<const Viewport*>(input.ptr);
    if (viewport == nullptr) {
        return failResult();
    }
    // The returned address doubles as the instance ID. The registry stays responsible for the
    // object and destroys it in deinstantiate.
    CFFGLPlugin* instance = InstanceRegistry::get().instantiate(*viewport);
    return instance != nullptr ? resultPointer(instance) : failResult();
}

} // namespace ffgl
