#include "tests/plugin/modules/TestEffect.h"

#include "fx/core/LogChannel.h"

namespace qorfx::test {

TestEffect::TestEffect(bool succeeds) : initSucceeds(succeeds) {
    fx::log("test effect constructed");
}

TestEffect::~TestEffect() {
    fx::log("test effect destroyed");
}

bool TestEffect::initGL() {
    fx::log("test effect initGL");
    return initSucceeds;
}

void TestEffect::releaseGL() {
    fx::log("test effect releaseGL");
}

std::unique_ptr<fx::Effect> createTestEffect() {
    return std::make_unique<TestEffect>(true);
}

std::unique_ptr<fx::Effect> createFailingTestEffect() {
    return std::make_unique<TestEffect>(false);
}

} // namespace qorfx::test
