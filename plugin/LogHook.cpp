// The host's log hook: hands the host's log function to the framework's log channel.
#include "ffgl/FfglAbi.h"
#include "fx/core/LogChannel.h"

FFGL_EXPORT void SetLogCallback(ffgl::LogCallback callback) {
    fx::setLogSink(callback);
}
