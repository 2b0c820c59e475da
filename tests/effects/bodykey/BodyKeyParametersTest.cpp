// The body key's parameter table as a host reads it through plugMain: names, kinds, groups,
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

using BodyKeyParametersTest = GlTest;

TEST_F(BodyKeyParametersTest, TableAsAHostReadsIt) {
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.load(QORFX_BODY_KEY_MODULE, error)) << error;
    EXPECT_EQ(module.identity().id, "QrBk");
    EXPECT_EQ(module.identity().name, "Qor FX Body Key");
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(module, 64, 36, error)) << error;

    expectParameterRows(module, instance,
                        joined<ParameterRow>({
                            {
                                {"Output",
                                 ffgl::kTypeOption,
                                 0.0f,
                                 "Look",
                                 "0.00",
                                 {"Key", "Cut Out", "Silhouette", "Matte"}},
                                {"Glow", ffgl::kTypeStandard, 0.0f, "Glow", "0 %", {}},
                                {"Glow Size", ffgl::kTypeStandard, 0.4f, "Glow", "85 px", {}},
                                {"Glow Hue", ffgl::kTypeStandard, 0.55f, "Glow", "198 deg", {}},
                                {"Beat Pulse", ffgl::kTypeStandard, 0.0f, "Glow", "0 %", {}},
                            },
                            parameterRows({mixRow()}),
                            parameterRows(personRows()),
                        }));

    // the ends of the ranges, as the glow's mapping reads them
    struct Shown {
        uint32_t index;
        float value;
        const char* text;
    };
    const Shown shown[] = {
        {1, 1.0f, "100 %"}, {2, 0.0f, "8 px"}, {2, 1.0f, "200 px"}, {3, 0.0f, "0 deg"}, {3, 1.0f, "360 deg"},
    };
    for (const Shown& s : shown) {
        ASSERT_TRUE(instance.setParameter(s.index, s.value));
        EXPECT_EQ(instance.display(s.index), s.text) << "parameter " << s.index << " at " << s.value;
    }
    instance.deinstantiate();
}

} // namespace

} // namespace qorfx::test
