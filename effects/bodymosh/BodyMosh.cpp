#include "effects/bodymosh/BodyMosh.h"

#include "effects/bodymosh/BodyMoshParams.h"
#include "effects/bodymosh/BodyMoshShaders.h"

#include <cmath>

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

void BodyMosh::bindExtra(const FrameContext& ctx, ShaderProgram& program) {
    Datamosh::bindExtra(ctx, program);
    program.set("uSoft", ctx.params != nullptr ? ctx.params[kEdgeSoftValue] : 0.25f);
}

} // namespace fx
