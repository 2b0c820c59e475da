#include "tests/fx/depth/ResultView.h"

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

} // namespace

bool ResultView::initGL() {
    const std::string fragment = fx::assemblePassSource(showPassSource);
    return fx::ensureVertexArray(vao) && show.build(fx::fullScreenVertexSource, fragment.c_str(), "show");
}

void ResultView::draw(const fx::FrameContext& ctx, GLuint result) {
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

void ResultView::releaseGL() {
    show.release();
    fx::releaseVertexArray(vao);
}

} // namespace qorfx::test
