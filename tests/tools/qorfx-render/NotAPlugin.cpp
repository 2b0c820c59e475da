// A loadable module that is not an FFGL plug-in: it exports no plugMain.
#include "ffgl/FfglAbi.h"

FFGL_EXPORT int notAPlugin() {
    return 1;
}
