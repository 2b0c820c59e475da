// Requests about the plug-in itself: identity records, capabilities, the prototype's lifetime and
// codes the module does not answer.
#include "tests/support/ModuleDriver.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace qorfx::test {

namespace {

class InfoRequestsTest : public GlTest {};

struct IdentityCase {
    const char* module;
    std::string uniqueId;
    std::string nameField; // all 16 bytes of the fixed-width field
    std::string description;
};

TEST_F(InfoRequestsTest, IdentityRecordsAreAnsweredBeforeInitialise) {
    const IdentityCase cases[] = {
        {QORFX_DATAMOSH_MODULE, "QrDm", std::string("Qor FX Datamosh\0", 16),
         "Real block-motion datamosh: the old picture smears along the live motion, keyframes on time / beat "
         "/ "
         "button (https://qorfx.app)"},
        // Longer than the field: cut to 16 characters, no terminator.
        {QORFX_SUBJECT_TEST_MODULE, "QtSb", "Qor FX Subject T",
         "Adapter test module with the subject analyser"},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " id " + c.uniqueId + " name '" + c.nameField + "'");
        ModuleDriver module;
        ASSERT_EQ(module.load(c.module), "");

        const ffgl::Mixed info = module.callU32(ffgl::kGetInfo, 0);
        ASSERT_NE(raw(info), kFailResult);
        ASSERT_NE(info.ptr, nullptr);
        const auto& record = *static_cast<const ffgl::PluginInfoRecord*>(info.ptr);
        EXPECT_EQ(record.apiMajorVersion, 2u);
        EXPECT_EQ(record.apiMinorVersion, 1u);
        EXPECT_EQ(std::string(record.uniqueId, 4), c.uniqueId);
        EXPECT_EQ(std::string(record.pluginName, 16), c.nameField);
        EXPECT_EQ(record.pluginType, ffgl::kEffect);

        const ffgl::Mixed extended = module.callU32(ffgl::kGetExtendedInfo, 0);
        ASSERT_NE(raw(extended), kFailResult);
        ASSERT_NE(extended.ptr, nullptr);
        const auto& extendedRecord = *static_cast<const ffgl::ExtendedInfoRecord*>(extended.ptr);
        EXPECT_EQ(extendedRecord.pluginMajorVersion, 1u);
        EXPECT_EQ(extendedRecord.pluginMinorVersion, 0u);
        EXPECT_STREQ(extendedRecord.description, c.description.c_str());
        EXPECT_STREQ(extendedRecord.about, "Made by Qor FX");
        EXPECT_EQ(extendedRecord.extendedDataSize, 0u);
        EXPECT_EQ(extendedRecord.extendedData, nullptr);
    }
}

TEST_F(InfoRequestsTest, CapabilitiesDescribeAOneInputEffect) {
    struct CapabilityCase {
        uint32_t capability;
        uint64_t answer;
    };
    const CapabilityCase cases[] = {
        {ffgl::kCapMinInputs, 1},
        {ffgl::kCapMaxInputs, 1},
        {ffgl::kCapTopLeftTextureOrientation, ffgl::kFalse},
        {ffgl::kCapSetTime, ffgl::kTrue},
        {0, ffgl::kFalse},
        {4, ffgl::kFalse},
        {15, ffgl::kFalse},
        {12345, ffgl::kFalse},
    };
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    for (const CapabilityCase& c : cases) {
        EXPECT_EQ(raw(module.callU32(ffgl::kGetPluginCaps, c.capability)), c.answer)
            << "capability " << c.capability;
    }
}

TEST_F(InfoRequestsTest, ParameterQueriesWithoutRegistrationsOfTheirOwnGiveTheDefaults) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    for (uint32_t index : {0u, 2u, 8u}) {
        const ffgl::ElementQuery separator{index, 0};
        ffgl::RangeRecord range{index, -7.0f, -7.0f};
        EXPECT_EQ(raw(module.callU32(ffgl::kGetParameterUsage, index)), 0u) << index; // standard, not FFT
        EXPECT_EQ(raw(module.callU32(ffgl::kGetParameterVisibility, index)), ffgl::kTrue) << index;
        EXPECT_EQ(raw(module.callU32(ffgl::kGetNumElementSeparators, index)), 0u) << index;
        EXPECT_EQ(raw(module.callPointer(ffgl::kGetSeparatorElementIndex, &separator)), ffgl::kNoSeparator)
            << index;
        EXPECT_EQ(raw(module.callPointer(ffgl::kGetRange, &range)), ffgl::kSuccess) << index;
        EXPECT_EQ(range.min, 0.0f) << index;
        EXPECT_EQ(range.max, 1.0f) << index;
    }
}

TEST_F(InfoRequestsTest, UnansweredCodesFailWithTheHighHalfZero) {
    // 1, 3, 11, 12 and 14 are the FFGL 1.x requests a 2.x module refuses on purpose.
    const uint32_t codes[] = {1, 3, 11, 12, 14, 24, 27, 30, 37, 43, 44, 46, 49, 51, 52, 100, 0xFFFFFFFFu};
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    void* instance = module.instantiate(64, 48);
    ASSERT_NE(instance, nullptr);
    int unused = 0;
    for (uint32_t code : codes) {
        for (void* target : {static_cast<void*>(nullptr), instance, static_cast<void*>(&unused)}) {
            EXPECT_EQ(raw(module.callU32(code, 0, target)), kFailResult)
                << "code " << code << " instance " << target;
            EXPECT_EQ(raw(module.callPointer(code, &unused, target)), kFailResult)
                << "code " << code << " instance " << target;
        }
    }
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
}

TEST_F(InfoRequestsTest, PrototypeAnswersBeforeInitialiseAndAfterDeinitialise) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE, true), "");
    // A host may ask before initialising: the prototype is made on the first question.
    EXPECT_EQ(raw(module.callU32(ffgl::kGetNumParameters, 0)), 9u);
    EXPECT_EQ(raw(module.callU32(ffgl::kInitialise, 0)), ffgl::kSuccess);
    EXPECT_EQ(raw(module.callU32(ffgl::kInitialise, 0)), ffgl::kSuccess);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
    // Asked again after de-initialisation, a new prototype answers.
    const ffgl::Mixed name = module.callU32(ffgl::kGetParameterName, 8);
    ASSERT_NE(raw(name), kFailResult);
    EXPECT_STREQ(static_cast<const char*>(name.ptr), "Mix");
    EXPECT_EQ(raw(module.callU32(ffgl::kGetPluginShortName, 0)), 0u);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
}

} // namespace

} // namespace qorfx::test
