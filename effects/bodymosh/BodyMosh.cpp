#include "effects/bodymosh/BodyMosh.h"

#include "effects/bodymosh/BodyMoshParams.h"
#include "effects/bodymosh/BodyMoshShaders.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <cmath>
#include <string>

namespace fx {

namespace {

// "Edge Soft" comes after the effect's own values, "Mix" and "Person", as the adapter adds them.
constexpr int32_t kEdgeSoftValue = kBodyMoshParamCount + 2;

int element(const float* params, int index) {
    return static_cast<int>(std::lround(params[index]));
}

} // namespace

BodyMosh::BodyMosh() : Datamosh(bodyMoshEffectBody()) {}

std::unique_ptr<Effect> createBodyMosh() {
    return std::make_unique<BodyMosh>();
}

bool BodyMosh::wantsSubject(const float* params) {
    if (params == nullptr) {
        return false;
    }
    return element(params, kMoshAreaParam) != kMoshAll || params[kKeepFaceParam] > 0.5f ||
           element(params, kViewParam) != kViewEffect;
}

bool BodyMosh::initPasses() {
    const std::string analysis = assembleEffectSource(bodyMoshAnalysisBody);
    return Datamosh::initPasses() &&
           analysisProgram.build(fullScreenVertexSource, analysis.c_str(), "body-mosh-analysis");
}

void BodyMosh::releasePasses() {
    analysisProgram.release();
    Datamosh::releasePasses();
}

ShaderProgram& BodyMosh::mainPassProgram(const FrameContext& ctx) {
    return ctx.params != nullptr && element(ctx.params, kViewParam) == kViewAnalysis ? analysisProgram
                                                                                     : mainProgram;
}

void BodyMosh::bindExtra(const FrameContext& ctx, ShaderProgram& program) {
    Datamosh::bindExtra(ctx, program);
    program.set("uSoft", ctx.params != nullptr ? ctx.params[kEdgeSoftValue] : 0.25f);
}

} // namespace fx
