#pragma once

#include "fx/effect/Effect.h"
#include "fx/gl/ShaderProgram.h"

namespace fx {

// Writes the uniforms every effect shader shares (inputs, size, time, mix, uP, subject values);
// each write is skipped when the program lacks the uniform. Leaves texture unit 1 active.
void uploadEffectUniforms(ShaderProgram& program, const FrameContext& ctx, int paramCount);

// An effect whose picture comes from one fragment shader, the main pass, optionally preceded by
// passes of its own into private render targets. The main pass blends with the source by "Mix".
class PassEffect : public Effect {
  public:
    bool initGL() override;
    void releaseGL() override;
    void render(const FrameContext& ctx) override;
    bool wantsSubject(const float* params) override;
    void reset() override;

  protected:
    explicit PassEffect(const char* body) : effectBody(body) {}

    virtual bool initPasses() { return true; }
    virtual void releasePasses() {}
    virtual void prePasses(const FrameContext&) {}
    // Units 0 and 1 belong to the shared uniforms; extra textures use units from 2 up.
    virtual void bindExtra(const FrameContext&, ShaderProgram&) {}
    // The main pass's program on this frame: the main program, or one of the effect's own for a
    // view that draws something else.
    virtual ShaderProgram& mainPassProgram(const FrameContext&) { return mainProgram; }

    const char* effectBody; // GLSL defining vec4 effect(vec2 uv); not owned
    ShaderProgram mainProgram;
    GLuint vao = 0;
};

} // namespace fx
