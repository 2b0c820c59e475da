#include "tests/effects/bodykey/LowBlurProbe.h"

#include "effects/bodykey/LowBlur.h"

namespace qorfx::test {

namespace {

class LowBlurProbe : public fx::Effect {
  public:
    bool initGL() override { return view.initGL() && blur.initGL(); }

    void releaseGL() override {
        blur.releaseGL();
        view.releaseGL();
    }

    void render(const fx::FrameContext& ctx) override {
        const LowBlurProbeSettings& settings = lowBlurProbeSettings();
        fx::FrameContext blurCtx = ctx;
        if (settings.mask != 0) {
            blurCtx.maskTexture = settings.mask;
        }
        view.draw(ctx, blur.run(blurCtx, settings.divisor, settings.radius, settings.iterations));
    }

    bool wantsSubject(const float*) override { return false; }
    void reset() override {}

  private:
    fx::LowBlur blur;
    ResultView view;
};

} // namespace

LowBlurProbeSettings& lowBlurProbeSettings() {
    static LowBlurProbeSettings settings;
    return settings;
}

std::unique_ptr<fx::Effect> createLowBlurProbe() {
    return std::make_unique<LowBlurProbe>();
}

} // namespace qorfx::test
