// The instance's GL lifecycle: its own objects first, then the effect's and the analyser's.
#include "fx/instance/EffectInstance.h"

#include "fx/core/LogChannel.h"
#include "fx/gl/GlState.h"
#include "fx/gl/HostGlState.h"
#include "fx/gl/VertexArray.h"
#include "fx/instance/CopyPass.h"
#include "fx/shaders/ShaderAssembly.h"
#include "fx/shaders/ShaderLibrary.h"

#include <string>

namespace fx {

namespace {

bool buildCopyProgram(ShaderProgram& program) {
    const std::string fragment = assemblePassSource(copyPassSource);
    return program.build(fullScreenVertexSource, fragment.c_str(), "copy");
}

} // namespace

bool EffectInstance::initGL() {
    drainGlErrors();
    const HostGlState hostState = takeHostGlState();

    glReady = ensureVertexArray(vao) && buildCopyProgram(copyProgram);
    if (glReady) {
        const uint8_t white = 255;
        glReady = whiteMask.create(1, 1, GL_R8, true, false, &white);
    }
    if (glReady && effect) {
        glReady = effect->initGL();
    }
    if (glReady && (effectDescriptor.flags & kUsesSubject) != 0) {
        glReady = subject.initGL();
    }
    restoreGlState();
    giveBackHostGlState(hostState);

    if (!glReady) {
        log("%s: GL init failed", effectDescriptor.name);
    }
    return glReady;
}

void EffectInstance::releaseGL() {
    if (effect) {
        effect->releaseGL();
    }
    // Whatever the flags: an analyser that never initialised has nothing to release.
    subject.releaseGL();
    copyProgram.release();
    releaseVertexArray(vao);
    whiteMask.release();
    glReady = false;
}

} // namespace fx
