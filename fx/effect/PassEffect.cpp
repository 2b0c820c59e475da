#include "fx/effect/PassEffect.h"

#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"
#include "plugin/EffectDescriptor.h"

#include <algorithm>

namespace fx {

namespace {

constexpr int kUniformParamSlots = 32;

void setFloat(ShaderProgram& program, const char* name, float v) {
    const GLint location = program.uniform(name);
    if (location >= 0) {
        glUniform1f(location, v);
    }
}

void setVec2(ShaderProgram& program, const char* name, float x, float y) {
    const GLint location = program.uniform(name);
    if (location >= 0) {
        glUniform2f(location, x, y);
    }
}

void setVec3(ShaderProgram& program, const char* name, const float (&v)[3]) {
    const GLint location = program.uniform(name);
    if (location >= 0) {
        glUniform3f(location, v[0], v[1], v[2]);
    }
}

void setVec4(ShaderProgram& program, const char* name, const float (&v)[4]) {
    const GLint location = program.uniform(name);
    if (location >= 0) {
        glUniform4f(location, v[0], v[1], v[2], v[3]);
    }
}

void bindSampler(ShaderProgram& program, const char* name, GLint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint location = program.uniform(name);
    if (location >= 0) {
        glUniform1i(location, unit);
    }
}

} // namespace

void uploadEffectUniforms(ShaderProgram& program, const FrameContext& ctx, int paramCount) {
    glUseProgram(program.id());
    bindSampler(program, "uIn", 0, ctx.inputTexture);
    bindSampler(program, "uMask", 1, ctx.maskTexture);
    setVec2(program, "uMax", ctx.texMax[0], ctx.texMax[1]);
    setVec2(program, "uRes", static_cast<float>(ctx.width), static_cast<float>(ctx.height));
    setFloat(program, "uTime", static_cast<float>(ctx.time));
    setFloat(program, "uMix", ctx.mix);

    // uP: the effect's first 32 values, zero-padded.
    float p[kUniformParamSlots] = {};
    const int count = std::clamp(paramCount, 0, kUniformParamSlots);
    if (ctx.params != nullptr) {
        std::copy(ctx.params, ctx.params + count, p);
    }
    GLint location = program.uniform("uP[0]");
    if (location < 0) {
        location = program.uniform("uP");
    }
    if (location >= 0) {
        glUniform1fv(location, kUniformParamSlots, p);
    }

    const SubjectInfo fallback;
    const SubjectInfo& subject = ctx.subject != nullptr ? *ctx.subject : fallback;
    setVec4(program, "uBox", subject.box);
    setVec3(program, "uHead", subject.head);
    setVec4(program, "uFace", subject.face);
    setFloat(program, "uHasFace", subject.hasFace ? 1.0f : 0.0f);
    setFloat(program, "uHasPerson", subject.hasPerson ? 1.0f : 0.0f);
    setFloat(program, "uPerson", ctx.maskIsPerson ? 1.0f : 0.0f);
    setFloat(program, "uBeat", ctx.barPhase);
    setFloat(program, "uFrame", static_cast<float>(ctx.frame % 100000));
    setVec3(program, "uPLum", subject.personLuma);
    setVec3(program, "uFLum", subject.frameLuma);
}

bool PassEffect::initGL() {
    if (!ensureVertexArray(vao)) {
        return false;
    }
    const std::string fragment = assembleEffectSource(effectBody);
    if (!mainProgram.build(fullScreenVertexSource, fragment.c_str(), effectDescriptor.name)) {
        return false;
    }
    return initPasses();
}

void PassEffect::releaseGL() {
    releasePasses();
    mainProgram.release();
    releaseVertexArray(vao);
}

void PassEffect::render(const FrameContext& ctx) {
    prePasses(ctx);

    glBindFramebuffer(GL_FRAMEBUFFER, ctx.hostFbo);
    glViewport(0, 0, ctx.width, ctx.height);
    glDisable(GL_BLEND);
    uploadEffectUniforms(mainProgram, ctx, effectDescriptor.paramCount);
    bindExtra(ctx, mainProgram);
    drawFullScreenTriangle(vao);
}

bool PassEffect::wantsSubject(const float*) { return true; }

void PassEffect::reset() {}

} // namespace fx
