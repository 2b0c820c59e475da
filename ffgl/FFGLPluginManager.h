// The parameter registry of a plug-in instance: what the host learns about each parameter.
// Indices are 0..n-1 in registration order, since hosts address parameters by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffgl {

struct OptionElement {
    std::string name;
    float value;
};

struct ParameterInfo {
    std::string name;
    uint32_t type;
    float defaultValue;
    std::string group; // empty: ungrouped
    std::vector<OptionElement> elements;
};

class CFFGLPluginManager {
  public:
    // Each registration appends; the index must be the next free one.
    void RegisterStandardParameter(uint32_t index, const char* name, float defaultValue);
    void RegisterBooleanParameter(uint32_t index, const char* name, bool on);
    void RegisterEventParameter(uint32_t index, const char* name);
    // The elements start unnamed with the values 0..n-1; SetOptionElement names them.
    void RegisterOptionParameter(uint32_t index, const char* name, uint32_t elementCount, float defaultValue);
    void SetOptionElement(uint32_t index, uint32_t element, const char* name, float value);
    void SetParameterGroup(uint32_t index, const char* group);

    uint32_t GetNumParameters() const { return static_cast<uint32_t>(parameters.size()); }
    // Null when the index is out of range.
    const ParameterInfo* FindParameter(uint32_t index) const;
    // 0 for an unknown index or a parameter without elements.
    uint32_t GetNumElements(uint32_t index) const;

  private:
    void append(uint32_t index, const char* name, uint32_t type, float defaultValue);
    ParameterInfo& at(uint32_t index);

    std::vector<ParameterInfo> parameters;
};

} // namespace ffgl
