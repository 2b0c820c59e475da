/*
 * Keeps a plug-in's parameters in a vector whose position is the parameter index. Registration
 * goes through append, which accepts only the next free index; option elements and groups are then
 * set on entries that already exist. Wrong indices throw during set-up, while the const lookups
 * answer them with null or 0.
 */
#include "ffgl/FFGLPluginManager.h"

#include "ffgl/FfglAbi.h"

#include <stdexcept>

namespace ffgl {

namespace {

std::string textOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

void CFFGLPluginManager::append(uint32_t index, const char* name, uint32_t type, float defaultValue) {
    // With two parameters registered only index 2 passes; 1 or 3 throws, which rules out
    // duplicates and gaps.
    if (index != parameters.size()) {
        throw std::logic_error("parameters must be registered in index order");
    }
    parameters.push_back({textOrEmpty(name), type, defaultValue, {}, {}});
}

ParameterInfo& CFFGLPluginManager::at(uint32_t index) {
    if (index >= parameters.size()) {
        throw std::out_of_range("parameter not registered");
    }
    return parameters[index];
}

void CFFGLPluginManager::RegisterStandardParameter(uint32_t index, const char* name, float defaultValue) {
    append(index, name, kTypeStandard, defaultValue);
}

void CFFGLPluginManager::RegisterBooleanParameter(uint32_t index, const char* name, bool on) {
    append(index, name, kTypeBoolean, on ? 1.0f : 0.0f);
}

void CFFGLPluginManager::RegisterEventParameter(uint32_t index, const char* name) {
    append(index, name, kTypeEvent, 0.0f);
}

void CFFGLPluginManager::RegisterOptionParameter(uint32_t index, const char* name, uint32_t elementCount,
                                                 float defaultValue) {
    append(index, name, kTypeOption, defaultValue);
    // append has just put this parameter last, so back() is it. An elementCount of 3 gives the
    // values 0, 1 and 2.
    auto& elements = parameters.back().elements;
    elements.reserve(elementCount);
    for (uint32_t j = 0; j < elementCount; ++j) {
        elements.push_back({{}, static_cast<float>(j)});
    }
}

void CFFGLPluginManager::SetOptionElement(uint32_t index, uint32_t element, const char* name, float value) {
    auto& elements = at(index).elements;
    // Elements are replaced and never added here; their number stays as registered.
    if (element >= elements.size()) {
        throw std::out_of_range("option element not registered");
    }
    elements[element] = {textOrEmpty(name), value};
}

void CFFGLPluginManager::SetParameterGroup(uint32_t index, const char* group) {
    at(index).group = textOrEmpty(group);
}

// The pointer leads into the vector, so a later registration can invalidate it.
const ParameterInfo* CFFGLPluginManager::FindParameter(uint32_t index) const {
    return index < parameters.size() ? &parameters[index] : nullptr;
}

uint32_t CFFGLPluginManager::GetNumElements(uint32_t index) const {
    const ParameterInfo* info = FindParameter(index);
    return info != nullptr ? static_cast<uint32_t>(info->elements.size()) : 0;
}

} // namespace ffgl
