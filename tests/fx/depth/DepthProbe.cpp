#include "tests/fx/depth/DepthProbe.h"

#include "fx/depth/LowBlur.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <string>

namespace qorfx::test {

namespace {

const char showPassSource[] = R"GLSL(
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D uSrc;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    bool inside = all(lessThan(texel, textureSize(uSrc, 0)));
    fragColor = inside ? texelFetch(uSrc, texel, 0) : vec4(0.0, 0.0, 1.0, 0.0);
}
)GLSL";

class DepthProbe : public fx::Effect {
  public:
    DepthProbe() : depth(*depthProbeSettings().model, depthProbeSettings().threadStart) {}

    bool initGL() override {
        const std::string fragment = fx::assemblePassSource(showPassSource);
        return fx::ensureVertexArray(vao) &&
               show.build(fx::fullScreenVertexSource, fragment.c_str(), "show") && depth.initGL() &&
               blur.initGL();
    }

    void releaseGL() override {
        depth.releaseGL();
        depthProbeRecord().hasDepthAfterRelease.push_back(depth.hasDepth());
        blur.releaseGL();
        show.release();
        fx::releaseVertexArray(vao);
    }

    void render(const fx::FrameContext& ctx) override {
        const DepthProbeSettings& settings = depthProbeSettings();
        GLuint result = 0;
        if (settings.view == ProbeView::Depth) {
            depth.update(ctx.inputTexture, ctx.texMax[0], ctx.texMax[1], ctx.time, ctx.hostFbo);
            depthProbeRecord().hasDepthAfterUpdate.push_back(depth.hasDepth());
            result = depth.hasDepth() ? depth.depthTexture().id : 0;
        } else {
            fx::FrameContext blurCtx = ctx;
            if (settings.mask != 0) {
                blurCtx.maskTexture = settings.mask;
            }
            result = blur.run(blurCtx, settings.divisor, settings.radius, settings.iterations);
        }
        draw(ctx, result);
    }

    bool wantsSubject(const float*) override { return false; }
    void reset() override {}

  private:
    void draw(const fx::FrameContext& ctx, GLuint result) {
        glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
        glViewport(0, 0, ctx.width, ctx.height);
        if (result == 0) {
            glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        glDisable(GL_BLEND);
        glUseProgram(show.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, result);
        show.set("uSrc", 0);
        fx::drawFullScreenTriangle(vao);
    }

    fx::Depth depth;
    fx::LowBlur blur;
    fx::ShaderProgram show;
    GLuint vao = 0;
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
