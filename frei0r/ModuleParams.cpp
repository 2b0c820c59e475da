// The module's parameters: its descriptor's table, as every instance of it has it.
#include "frei0r/FilterParams.h"

#include "fx/instance/ParamTable.h"

namespace frei0r {

const std::vector<FilterParam>& filterParams() {
    static const std::vector<FilterParam> params = makeFilterParams(fx::buildParamTable(fx::effectDescriptor).specs);
    return params;
}

} // namespace frei0r
