// A minimal FFGL 2.x effect for testing the renderer as a host, independent of the real plug-in.
// STUB_MODE picks its behaviour: 1 copies the input's used region to the output, 2 fails to
// instantiate, 3 fails to process, 4 claims FFGL 1.
#include "ffgl/FfglAbi.h"
#include "platform/GlEntryPoints.h"

#include <GL/glew.h>

#include <string>

namespace {

enum Mode { kCopy = 1, kFailInstantiate = 2, kFailProcess = 3, kOldApi = 4 };
constexpr int kMode = STUB_MODE;

ffgl::LogCallback logCallback = nullptr;

void log(const char* text) {
    if (logCallback != nullptr) {
        std::string line = text;
        logCallback(line.data());
    }
}

struct Instance {
    ffgl::Viewport viewport{};
    GLuint readFbo = 0;
};

const ffgl::PluginInfoRecord kInfo{
    kMode == kOldApi ? 1u : 2u, 1, {'S', 't', 'u', 'b'}, "Stub", ffgl::kEffect};
const ffgl::ExtendedInfoRecord kExtended{1, 0, "test stub", "tests", 0, nullptr};

ffgl::Mixed result(uint32_t value) {
    ffgl::Mixed m{};
    m.u32 = value;
    return m;
}

ffgl::Mixed pointer(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

ffgl::Mixed instantiate(const ffgl::Viewport* viewport) {
    if (viewport == nullptr) {
        return result(ffgl::kFail);
    }
    if (kMode == kFailInstantiate) {
        log("stub: cannot build its shaders");
        return result(ffgl::kFail);
    }
    std::string error;
    if (!platform::loadGlEntryPoints(error)) {
        log(error.c_str());
        return result(ffgl::kFail);
    }
    auto* instance = new Instance;
    instance->viewport = *viewport;
    glGenFramebuffers(1, &instance->readFbo);
    return pointer(instance);
}

ffgl::Mixed process(Instance* instance, const ffgl::ProcessOpenGLRecord* record) {
    if (instance == nullptr || record == nullptr || record->numInputTextures == 0) {
        return result(ffgl::kFail);
    }
    if (kMode == kFailProcess) {
        log("stub: lost its GL objects");
        return result(ffgl::kFail);
    }
    const ffgl::TextureRecord& input = *record->inputTextures[0];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, instance->readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.handle, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, record->hostFbo);
    glBlitFramebuffer(0, 0, static_cast<GLint>(input.width), static_cast<GLint>(input.height), 0, 0,
                      static_cast<GLint>(instance->viewport.width),
                      static_cast<GLint>(instance->viewport.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, record->hostFbo);
    return result(ffgl::kSuccess);
}

} // namespace

FFGL_EXPORT void SetLogCallback(ffgl::LogCallback callback) {
    logCallback = callback;
}

FFGL_EXPORT ffgl::Mixed plugMain(uint32_t code, ffgl::Mixed input, void* id) {
    auto* instance = static_cast<Instance*>(id);
    switch (code) {
    case ffgl::kGetInfo:
        return pointer(&kInfo);
    case ffgl::kGetExtendedInfo:
        return pointer(&kExtended);
    case ffgl::kInitialise:
    case ffgl::kDeinitialise:
        return result(ffgl::kSuccess);
    case ffgl::kGetNumParameters:
        return result(0);
    case ffgl::kInstantiateGL:
        return instantiate(static_cast<const ffgl::Viewport*>(input.ptr));
    case ffgl::kDeinstantiateGL:
        if (instance != nullptr) {
            glDeleteFramebuffers(1, &instance->readFbo);
            delete instance;
        }
        return result(ffgl::kSuccess);
    case ffgl::kProcessOpenGL:
        return process(instance, static_cast<const ffgl::ProcessOpenGLRecord*>(input.ptr));
    case ffgl::kSetTime:
    case ffgl::kSetBeatInfo:
        return result(instance != nullptr ? ffgl::kSuccess : ffgl::kFail);
    default:
        return result(ffgl::kFail);
    }
}
