// Per-frame processing of the instance.
#include "plugin/FxPlugin.h"

#include "plugin/LogChannel.h"

namespace fx {

uint32_t FxPlugin::ProcessOpenGL(const ffgl::ProcessOpenGLRecord*) {
    // Every call delivers what worker threads queued, whatever happens to the frame.
    flushLog();
    return ffgl::kFail;
}

} // namespace fx
