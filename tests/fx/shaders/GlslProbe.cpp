/*
 * Wraps an expression in a fragment shader and draws it over a row of pixels, so that pixel i
 * evaluates it with argument i. A build must succeed before a run, and the kind it was given
 * decides which uniforms the run fills in. Arguments travel in a float texture and results come
 * back from a float target, both made and deleted within the run.
 */
#include "tests/fx/shaders/GlslProbe.h"

#include "fx/gl/GlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"
#include "tests/support/GlTestContext.h"

namespace qorfx::test {

void GlslProbe::release() {
    shader.release();
    fx::releaseVertexArray(vao);
}

bool GlslProbe::build(Kind probeKind, const std::string& expression, const std::string& declarations) {
    kind = probeKind;
    std::string body = "\nuniform sampler2D uArgs;\n" + declarations + "\n";
    if (kind == Kind::Pass) {
        // gl_FragCoord.xy is a pixel centre: the third pixel's (2.5, 0.5) truncates to texel (2,
        // 0), its own argument.
        body += "out vec4 fragColor;\n"
                "void main() {\n"
                "    vec4 a = texelFetch(uArgs, ivec2(gl_FragCoord.xy), 0);\n"
                "    fragColor = " +
                expression + ";\n}\n";
    } else {
        body += "vec4 effect(vec2 uv) {\n"
                "    vec4 a = texelFetch(uArgs, ivec2(gl_FragCoord.xy), 0);\n"
                "    return " +
                expression + ";\n}\n";
    }
    const std::string fragment =
        kind == Kind::Pass ? fx::assemblePassSource(body.c_str()) : fx::assembleEffectSource(body.c_str());
    return fx::ensureVertexArray(vao) && shader.build(fx::fullScreenVertexSource, fragment.c_str(), "probe");
}

std::vector<Vec4> GlslProbe::run(const std::vector<Vec4>& args,
                                 const std::function<void(fx::ShaderProgram&)>& setUniforms) {
    const int count = static_cast<int>(args.size());
    const GLuint argsTexture = makeTextureRgba32f(count, 1, args);
    glActiveTexture(GL_TEXTURE0 + kArgsUnit);
    glBindTexture(GL_TEXTURE_2D, argsTexture);
    // Back to unit 0, so that a later texture bind does not replace the arguments on kArgsUnit.
    glActiveTexture(GL_TEXTURE0);

    TestTarget target = makeTestTarget(count, 1, GL_RGBA32F);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, count, 1);
    glUseProgram(shader.id());

    // A uniform the linked shader does not use has a negative location, so the setters skip it.
    auto set1i = [&](const char* name, int value) {
        const GLint location = shader.uniform(name);
        if (location >= 0) {
            glUniform1i(location, value);
        }
    };
    auto set2f = [&](const char* name, float x, float y) {
        const GLint location = shader.uniform(name);
        if (location >= 0) {
            glUniform2f(location, x, y);
        }
    };
    set1i("uArgs", kArgsUnit);
    if (kind == Kind::Effect) {
        set1i("uIn", 0);
        set1i("uMask", 1);
        const GLint mix = shader.uniform("uMix");
        if (mix >= 0) {
            glUniform1f(mix, 1.0f);
        }
        set2f("uMax", 1.0f, 1.0f);
        set2f("uRes", static_cast<float>(count), 1.0f);
    }
    // Called after the defaults, so its values win. It must leave this program current, since the
    // draw uses whichever is.
    if (setUniforms) {
        setUniforms(shader);
    }

    fx::drawFullScreenTriangle(vao);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<float> pixels = readPixelsFloat(target.fbo, count, 1);
    std::vector<Vec4> results(args.size());
    for (size_t i = 0; i < results.size(); ++i) {
        // Four floats a pixel: result 3 takes floats 12 to 15.
        results[i] = {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]};
    }

    // The pixels are already copied out, so the target can be unbound and deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteTestTarget(target);
    glDeleteTextures(1, &argsTexture);
    fx::restoreGlState();
    return results;
}

GLuint makeTextureRgba32f(int width, int height, const std::vector<Vec4>& texels) {
    return makeTexture(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, texels.data());
}

} // namespace qorfx::test
