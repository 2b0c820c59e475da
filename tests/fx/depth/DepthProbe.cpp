#include "tests/fx/depth/DepthProbe.h"

namespace qorfx::test {

namespace {

class DepthProbe : public fx::Effect {
  public:
    DepthProbe() : depth(*depthProbeSettings().model) {}

    bool initGL() override { return view.initGL() && depth.initGL(); }

    void releaseGL() override {
        depth.releaseGL();
        depthProbeRecord().hasDepthAfterRelease.push_back(depth.hasDepth());
        view.releaseGL();
    }

    void render(const fx::FrameContext& ctx) override {
        depth.update(ctx.inputTexture, ctx.texMax[0], ctx.texMax[1], ctx.time, ctx.hostFbo);
        depthProbeRecord().hasDepthAfterUpdate.push_back(depth.hasDepth());
        view.draw(ctx, depth.hasDepth() ? depth.depthTexture().id : 0);
    }

    bool wantsSubject(const float*) override { return false; }
    void reset() override {}

  private:
    fx::Depth depth;
    ResultView view;
};

} // namespace

DepthProbeSettings& depthProbeSettings() {
    static DepthProbeSettings settings;
    return settings;
}

DepthProbeRecord& depthProbeRecord() {
    static DepthProbeRecord record;
    return record;
}

std::unique_ptr<fx::Effect> createDepthProbe() {
    return std::make_unique<DepthProbe>();
}

} // namespace qorfx::test
