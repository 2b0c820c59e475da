#include "plugin/FxPlugin.h"

#include "fx/core/LogChannel.h"
#include "plugin/ParamRegistration.h"

namespace fx {

namespace {

const ffgl::TextureRecord* usableInput(const ffgl::ProcessOpenGLRecord* frame) {
    if (frame == nullptr || frame->numInputTextures == 0 || frame->inputTextures == nullptr) {
        return nullptr;
    }
    const ffgl::TextureRecord* input = frame->inputTextures[0];
    if (input == nullptr || input->handle == 0 || input->hardwareWidth == 0 || input->hardwareHeight == 0) {
        return nullptr;
    }
    return input;
}

} // namespace

FxPlugin::FxPlugin() : ffgl::CFFGLPlugin(false), instance(effectDescriptor) {
    // An effect: exactly one input picture.
    SetMinInputs(1);
    SetMaxInputs(1);
    const std::vector<ParamSpec>& rows = instance.params();
    for (size_t i = 0; i < rows.size(); ++i) {
        registerParam(*this, static_cast<uint32_t>(i), rows[i]);
    }
}

uint32_t FxPlugin::InitGL(const ffgl::Viewport& viewport) {
    // This thread becomes the host thread: queued messages arrive, later ones go straight through.
    flushLog();
    currentViewport = viewport;
    return instance.initGL() ? ffgl::kSuccess : ffgl::kFail;
}

uint32_t FxPlugin::DeInitGL() {
    instance.releaseGL();
    return ffgl::kSuccess;
}

uint32_t FxPlugin::ProcessOpenGL(const ffgl::ProcessOpenGLRecord* frame) {
    // Every call delivers what worker threads queued, whatever happens to the frame.
    flushLog();
    const ffgl::TextureRecord* input = usableInput(frame);
    if (input == nullptr) {
        return ffgl::kFail;
    }
    HostFrame hostFrame;
    hostFrame.texture = input->handle;
    hostFrame.texMax[0] = static_cast<float>(input->width) / static_cast<float>(input->hardwareWidth);
    hostFrame.texMax[1] = static_cast<float>(input->height) / static_cast<float>(input->hardwareHeight);
    hostFrame.width = static_cast<int32_t>(currentViewport.width);
    hostFrame.height = static_cast<int32_t>(currentViewport.height);
    hostFrame.targetFbo = frame->hostFbo;
    hostFrame.hostTime = GetHostTime();
    return instance.render(hostFrame) ? ffgl::kSuccess : ffgl::kFail;
}

uint32_t FxPlugin::SetFloatParameter(uint32_t index, float value) {
    return instance.setValue(index, value) ? ffgl::kSuccess : ffgl::kFail;
}

float FxPlugin::GetFloatParameter(uint32_t index) {
    return instance.value(index);
}

const char* FxPlugin::GetParameterDisplay(uint32_t index) {
    displayText[0] = '\0';
    if (index < instance.params().size()) {
        formatParamDisplay(instance.params()[index], instance.value(index), displayText);
    }
    return displayText;
}

uint32_t FxPlugin::SetTextParameter(uint32_t, const char*) {
    return ffgl::kFail;
}

const char* FxPlugin::GetTextParameter(uint32_t) {
    return "";
}

void FxPlugin::SetBeatInfo(float newBpm, float newBarPhase) {
    instance.setBeat(newBpm, newBarPhase);
    bpm = instance.bpm();
    barPhase = instance.barPhase();
}

bool FxPlugin::EnableCapability(uint32_t code) {
    if (code != ffgl::kCapOfflineRendering) {
        return false;
    }
    instance.renderOffline();
    return true;
}

} // namespace fx
