#pragma once

#include "effects/datamosh/Datamosh.h"

#include <memory>

namespace fx {

// The datamosh that knows where the person is: the mosh shows only around the person, only on the
// person, or everywhere, and a found face can stay live. Asks for the subject analyser only while
// a parameter needs it.
class BodyMosh : public Datamosh {
  public:
    BodyMosh();

    bool wantsSubject(const float* params) override;

  protected:
    bool initPasses() override;
    void releasePasses() override;
    void bindExtra(const FrameContext& ctx, ShaderProgram& program) override;
    // "View" "Analysis" has a program of its own.
    ShaderProgram& mainPassProgram(const FrameContext& ctx) override;

  private:
    ShaderProgram analysisProgram; // "body-mosh-analysis"
};

std::unique_ptr<Effect> createBodyMosh();

} // namespace fx
