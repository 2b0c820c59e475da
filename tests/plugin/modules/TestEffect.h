// An effect for the adapter's tests: draws nothing and reports each lifecycle step through the log
// channel, so a test host sees when the adapter calls it.
#pragma once

#include "fx/effect/Effect.h"

#include <memory>

namespace qorfx::test {

class TestEffect : public fx::Effect {
  public:
    explicit TestEffect(bool initSucceeds);
    ~TestEffect() override;

    bool initGL() override;
    void releaseGL() override;
    void render(const fx::FrameContext&) override {}
    bool wantsSubject(const float*) override { return true; }
    void reset() override {}

  private:
    bool initSucceeds;
};

std::unique_ptr<fx::Effect> createTestEffect();
// Its initGL fails, as an effect whose shaders do not build would.
std::unique_ptr<fx::Effect> createFailingTestEffect();

} // namespace qorfx::test
