// Instances from instantiation (18) to de-instantiation (19), the failure path of GL
// initialisation, and when the module's log messages reach the host.
#include "tests/support/ModuleDriver.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorfx::test {

namespace {

using Messages = std::vector<std::string>;

const ffgl::Viewport kViewport{0, 0, 64, 48};

class LifecycleTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        deliveredLog().clear();
    }
};

TEST_F(LifecycleTest, InstancesAreDistinctLiveObjectsUntilDeinstantiated) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    EXPECT_EQ(raw(module.callPointer(ffgl::kInstantiateGL, nullptr)), kFailResult);

    void* first = module.instantiate(320, 240);
    void* second = module.instantiate(64, 64);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (void* id : {first, second}) {
        EXPECT_NE(reinterpret_cast<uintptr_t>(id) & 0xFFFFFFFFu, 0xFFFFFFFFu) << id;
    }

    // Each instance keeps its own values.
    EXPECT_EQ(module.setParameter(first, 0, 0.1f), ffgl::kSuccess);
    EXPECT_EQ(module.parameter(first, 0), 0.1f);
    EXPECT_EQ(module.parameter(second, 0), 0.75f);

    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, first)), ffgl::kSuccess);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, first)), kFailResult);
    EXPECT_EQ(module.setParameter(first, 0, 0.2f), kFailResult);
    EXPECT_EQ(module.parameter(second, 0), 0.75f);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, second)), ffgl::kSuccess);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, nullptr)), kFailResult);
}

TEST_F(LifecycleTest, HostStateRequestsSucceedOnALiveInstance) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
    void* instance = module.instantiate(64, 48);
    ASSERT_NE(instance, nullptr);
    const double seconds = 3.5;
    const ffgl::Viewport resized{0, 0, 128, 96};
    const ffgl::BeatInfoRecord beat{128.0f, 0.25f};
    const ffgl::HostInfoRecord host{"Test Host", "1.0"};
    const ffgl::HostInfoRecord anonymousHost{nullptr, nullptr};
    const struct {
        const char* what;
        uint32_t code;
        ffgl::Mixed input;
    } requests[] = {
        {"set time", ffgl::kSetTime, pointerInput(&seconds)},
        {"connect", ffgl::kConnect, u32Input(0)},
        {"resize", ffgl::kResize, pointerInput(&resized)},
        {"beat info", ffgl::kSetBeatInfo, pointerInput(&beat)},
        {"host info", ffgl::kSetHostInfo, pointerInput(&host)},
        {"host info without texts", ffgl::kSetHostInfo, pointerInput(&anonymousHost)},
        {"sample rate", ffgl::kSetSampleRate, u32Input(44100)},
        {"disconnect", ffgl::kDisconnect, u32Input(0)},
    };
    for (const auto& request : requests) {
        EXPECT_EQ(raw(module.call(request.code, request.input, instance)), ffgl::kSuccess)
            << request.what << " (" << request.code << ")";
    }
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
}

TEST_F(LifecycleTest, FailedGlInitialisationIsReleasedDeletedAndReported) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_FAILING_TEST_MODULE, true), "");
    module.setLogCallback(receiveLog);

    EXPECT_EQ(raw(module.callPointer(ffgl::kInstantiateGL, &kViewport)), kFailResult);
    // The constructor's message waited for the first InitGL; everything after it arrived at once.
    EXPECT_EQ(deliveredLog(),
              (Messages{"test effect constructed", "test effect initGL", "Failing Test: GL init failed",
                        "test effect releaseGL", "test effect destroyed"}));

    deliveredLog().clear();
    EXPECT_EQ(raw(module.callPointer(ffgl::kInstantiateGL, &kViewport)), kFailResult);
    EXPECT_EQ(deliveredLog().size(), 5u);
    module.setLogCallback(nullptr);
}

TEST_F(LifecycleTest, MessagesWaitForTheFirstInitGlThenArriveAtOnce) {
    ModuleDriver module;
    ASSERT_EQ(module.load(QORFX_SUBJECT_TEST_MODULE, true), "");
    module.setLogCallback(receiveLog);

    ASSERT_EQ(raw(module.callU32(ffgl::kInitialise, 0)), ffgl::kSuccess);
    EXPECT_EQ(deliveredLog(), Messages{}) << "no host thread is known before the first InitGL";

    const ffgl::Mixed instance = module.callPointer(ffgl::kInstantiateGL, &kViewport);
    ASSERT_NE(raw(instance), kFailResult);
    EXPECT_EQ(deliveredLog(),
              (Messages{"test effect constructed", "test effect constructed", "test effect initGL"}));

    deliveredLog().clear();
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance.ptr)), ffgl::kSuccess);
    EXPECT_EQ(deliveredLog(), (Messages{"test effect releaseGL", "test effect destroyed"}));

    // Without a callback the prototype's last message is dropped.
    deliveredLog().clear();
    module.setLogCallback(nullptr);
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
    module.setLogCallback(receiveLog);
    EXPECT_EQ(raw(module.callU32(ffgl::kGetNumParameters, 0)), 18u);
    EXPECT_EQ(deliveredLog(), Messages{"test effect constructed"});
    EXPECT_EQ(raw(module.callU32(ffgl::kDeinitialise, 0)), ffgl::kSuccess);
    module.setLogCallback(nullptr);
}

} // namespace

} // namespace qorfx::test
