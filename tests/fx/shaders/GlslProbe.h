// Evaluates a GLSL expression on the GPU, once per argument: each argument is one texel of an
// RGBA32F texture that the shader reads as `vec4 a`, and each result one texel of an RGBA32F target.
#pragma once

#include "fx/gl/ShaderProgram.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qorfx::test {

using Vec4 = std::array<float, 4>;

class GlslProbe {
  public:
    enum class Kind {
        Pass,   // free-standing pass: fragColor = expression
        Effect, // effect body: effect() returns the expression, the framework's main blends it
    };

    // Texture units the probe reserves; uIn and uMask of an effect use units 0 and 1.
    static constexpr int kArgsUnit = 2;

    GlslProbe() = default;
    GlslProbe(const GlslProbe&) = delete;
    GlslProbe& operator=(const GlslProbe&) = delete;

    // `declarations` go before the function that evaluates `expression`. False when it does not build.
    bool build(Kind kind, const std::string& expression, const std::string& declarations = "");

    // One draw over args.size() pixels. For effects uMix is 1, uMax (1, 1) and uRes (count, 1) unless
    // `setUniforms` (called with the program current) says otherwise.
    std::vector<Vec4> run(const std::vector<Vec4>& args,
                          const std::function<void(fx::ShaderProgram&)>& setUniforms = {});

    fx::ShaderProgram& program() { return shader; }
    void release();

  private:
    Kind kind = Kind::Pass;
    fx::ShaderProgram shader;
    GLuint vao = 0;
};

// A test-owned RGBA32F texture (nearest, clamp), bottom row first: exact float texels.
GLuint makeTextureRgba32f(int width, int height, const std::vector<Vec4>& texels);

} // namespace qorfx::test
