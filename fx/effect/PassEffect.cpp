#include "fx/effect/PassEffect.h"

#include "fx/effect/EffectDescriptor.h"
#include "fx/gl/VertexArray.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <algorithm>

namespace fx {

namespace {

constexpr int kUniformParamSlots = 32;

void bindSampler(ShaderProgram& program, const char* name, GLint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    program.set(name, unit);
}

} // namespace

void uploadEffectUniforms(ShaderProgram& program, const FrameContext& ctx, int paramCount) {
    glUseProgram(program.id());
    bindSampler(program, "uIn", 0, ctx.inputTexture);
    bindSampler(program, "uMask", 1, ctx.maskTexture);
    program.set("uMax", ctx.texMax[0], ctx.texMax[1]);
    program.set("uRes", static_cast<float>(ctx.width), static_cast<float>(ctx.height));
    program.set("uTime", static_cast<float>(ctx.time));
    program.set("uMix", ctx.mix);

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
    program.set("uBox", subject.box);
    program.set("uHead", subject.head);
    program.set("uFace", subject.face);
    program.set("uHasFace", subject.hasFace ? 1.0f : 0.0f);
    program.set("uHasPerson", subject.hasPerson ? 1.0f : 0.0f);
    program.set("uPerson", ctx.maskIsPerson ? 1.0f : 0.0f);
    program.set("uBeat", ctx.barPhase);
    program.set("uFrame", static_cast<float>(ctx.frame % 100000));
    program.set("uPLum", subject.personLuma);
    program.set("uFLum", subject.frameLuma);

    // The performers, packed as the shader's arrays; the ones beyond the count stay zero.
    const int32_t performers = std::clamp(subject.performerCount, 0, kMaxPerformers);
    float regions[kMaxPerformers][4] = {};
    float points[kMaxPerformers * kPerformerPoints][3] = {};
    for (int32_t i = 0; i < performers; ++i) {
        const PerformerInfo& performer = subject.performers[i];
        std::copy(performer.region, performer.region + 4, regions[i]);
        for (int32_t j = 0; j < kPerformerPoints; ++j) {
            float* point = points[i * kPerformerPoints + j];
            point[0] = performer.points[j][0];
            point[1] = performer.points[j][1];
            point[2] = performer.visibility[j];
        }
    }
    program.set("uPerformers", static_cast<float>(performers));
    program.setVec4Array("uRegions", regions[0], kMaxPerformers);
    program.setVec3Array("uPoints", points[0], kMaxPerformers * kPerformerPoints);

    const int32_t detections = std::clamp(subject.detectionCount, 0, kMaxDetections);
    float boxes[kMaxDetections][4] = {};
    float scores[kMaxDetections] = {};
    for (int32_t i = 0; i < detections; ++i) {
        std::copy(subject.detections[i].box, subject.detections[i].box + 4, boxes[i]);
        scores[i] = subject.detections[i].score;
    }
    program.set("uDetections", static_cast<float>(detections));
    program.setVec4Array("uDetectionBoxes", boxes[0], kMaxDetections);
    program.setFloatArray("uDetectionScores", scores, kMaxDetections);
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
    ShaderProgram& program = mainPassProgram(ctx);
    uploadEffectUniforms(program, ctx, effectDescriptor.paramCount);
    bindExtra(ctx, program);
    drawFullScreenTriangle(vao);
}

bool PassEffect::wantsSubject(const float*) {
    return true;
}

void PassEffect::reset() {}

} // namespace fx
