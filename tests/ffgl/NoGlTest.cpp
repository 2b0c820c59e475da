// A process without any GL context and without loaded GL entry points: any GL call the module made
// through them would crash. Parameter questions must work here; instantiation must fail cleanly.
#include "platform/HeadlessGlContext.h"
#include "tests/support/ModuleDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace qorfx::test {

namespace {

TEST(NoGlTest, PrototypeIsMadeAndDestroyedWithoutGl) {
    struct Case {
        const char* module;
        uint64_t parameterCount;
    };
    const Case cases[] = {{QORFX_DATAMOSH_MODULE, 9}, {QORFX_SUBJECT_TEST_MODULE, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        ModuleDriver module;
        ASSERT_EQ(module.load(c.module, true), "");
        EXPECT_EQ(raw(module.callU32(ffgl::kInitialise, 0)), ffgl::kSuccess);
        EXPECT_EQ(raw(module.callU32(ffgl::kGetNumParameters, 0)), c.parameterCount);
        EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
    }
}

TEST(NoGlTest, FailedGlEntryPointLoadFailsEveryLaterInstantiation) {
    const ffgl::Viewport viewport{0, 0, 64, 48};
    ModuleDriver withoutContext;
    ASSERT_EQ(withoutContext.load(QORFX_DATAMOSH_MODULE, true), "");
    EXPECT_EQ(raw(withoutContext.callPointer(ffgl::kInstantiateGL, &viewport)), kFailResult);

    platform::HeadlessGlContext context;
    std::string error;
    ASSERT_TRUE(context.create(4, 1, error)) << error;
    // The module tried once and failed; it does not try again, even with a context now current.
    EXPECT_EQ(raw(withoutContext.callPointer(ffgl::kInstantiateGL, &viewport)), kFailResult);

    // A fresh copy of the module, loading its entry points for the first time, succeeds.
    ModuleDriver fresh;
    ASSERT_EQ(fresh.load(QORFX_DATAMOSH_MODULE, true), "");
    const ffgl::Mixed instance = fresh.callPointer(ffgl::kInstantiateGL, &viewport);
    ASSERT_NE(raw(instance), kFailResult);
    EXPECT_EQ(raw(fresh.callU32(ffgl::kDeinstantiateGL, 0, instance.ptr)), ffgl::kSuccess);
}

} // namespace

} // namespace qorfx::test
