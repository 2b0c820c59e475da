#include "plugin/ParamRegistration.h"

#include "fx/instance/ParamTable.h"

#include <string>
#include <vector>

namespace fx {

void registerParam(ffgl::CFFGLPluginManager& manager, uint32_t index, const ParamSpec& row) {
    switch (row.kind) {
    case ParamKind::Float:
        manager.RegisterStandardParameter(index, row.name, row.defaultValue);
        break;
    case ParamKind::Bool:
        manager.RegisterBooleanParameter(index, row.name, row.defaultValue > 0.5f);
        break;
    case ParamKind::Event:
        manager.RegisterEventParameter(index, row.name);
        break;
    case ParamKind::Option: {
        const std::vector<std::string> elements = splitOptionElements(row.options);
        manager.RegisterOptionParameter(index, row.name, static_cast<uint32_t>(elements.size()),
                                        row.defaultValue);
        for (uint32_t j = 0; j < elements.size(); ++j) {
            manager.SetOptionElement(index, j, elements[j].c_str(), static_cast<float>(j));
        }
        break;
    }
    }
    if (row.group != nullptr && row.group[0] != '\0') {
        manager.SetParameterGroup(index, row.group);
    }
}

} // namespace fx
