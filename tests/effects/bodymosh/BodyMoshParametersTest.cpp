// The body mosh's parameter table as a host reads it through plugMain: names, kinds, groups,
// defaults, display texts and option elements, in order.
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/ParameterRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

using BodyMoshParametersTest = GlTest;

TEST_F(BodyMoshParametersTest, TableAsAHostReadsIt) {
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.load(QORFX_BODY_MOSH_MODULE, error)) << error;
    EXPECT_EQ(module.identity().id, "QrBm");
    EXPECT_EQ(module.identity().name, "Qor FX Body Mosh");
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(module, 64, 36, error)) << error;

    expectParameterRows(
        module, instance,
        joined<ParameterRow>({
            parameterRows(moshLookRows()),
            {
                {"Mosh Area", ffgl::kTypeOption, 0.0f, "Look", "0.00", {"Background", "Person", "All"}},
                {"Keep Face", ffgl::kTypeBoolean, 1.0f, "Look", "1.00", {}},
                {"View", ffgl::kTypeOption, 0.0f, "Look", "0.00", {"Effect", "Matte", "Analysis"}},
            },
            parameterRows({mixRow()}),
            parameterRows(personRows()),
        }));
    instance.deinstantiate();
}

} // namespace

} // namespace qorfx::test
