// The module's one entry for host requests: a table from function code to handler. No exception
// crosses into the host; anything thrown becomes FF_FAIL.
#include "ffgl/PlugMain.h"

#include "ffgl/Requests.h"
#include "ffgl/Results.h"

namespace {

struct RequestEntry {
    uint32_t code;
    ffgl::RequestHandler handler;
};

// Codes 1, 3, 11, 12 and 14 (FFGL 1.x) are left out on purpose: 1.x hosts must refuse the module.
constexpr RequestEntry kRequests[] = {
    {ffgl::kGetInfo, ffgl::getInfo},
    {ffgl::kDeinitialise, ffgl::deinitialise},
    {ffgl::kGetNumParameters, ffgl::getNumParameters},
    {ffgl::kGetParameterName, ffgl::getParameterName},
    {ffgl::kGetParameterDefault, ffgl::getParameterDefault},
    {ffgl::kGetParameterDisplay, ffgl::getParameterDisplay},
    {ffgl::kSetParameter, ffgl::setParameter},
    {ffgl::kGetParameter, ffgl::getParameter},
    {ffgl::kGetPluginCaps, ffgl::getPluginCaps},
    {ffgl::kGetExtendedInfo, ffgl::getExtendedInfo},
    {ffgl::kGetParameterType, ffgl::getParameterType},
    {ffgl::kGetInputStatus, ffgl::getInputStatus},
    {ffgl::kProcessOpenGL, ffgl::processOpenGL},
    {ffgl::kInstantiateGL, ffgl::instantiateGL},
    {ffgl::kDeinstantiateGL, ffgl::deinstantiateGL},
    {ffgl::kSetTime, ffgl::setTime},
    {ffgl::kConnect, ffgl::connect},
    {ffgl::kDisconnect, ffgl::disconnect},
    {ffgl::kResize, ffgl::resize},
    {ffgl::kGetNumParameterElements, ffgl::getNumParameterElements},
    {ffgl::kGetParameterUsage, ffgl::getParameterUsage},
    {ffgl::kGetPluginShortName, ffgl::getPluginShortName},
    {ffgl::kInitialise, ffgl::initialise},
    {ffgl::kGetParameterElementName, ffgl::getParameterElementName},
    {ffgl::kGetParameterElementValue, ffgl::getParameterElementValue},
    {ffgl::kSetBeatInfo, ffgl::setBeatInfo},
    {ffgl::kSetHostInfo, ffgl::setHostInfo},
    {ffgl::kSetSampleRate, ffgl::setSampleRate},
    {ffgl::kGetRange, ffgl::getRange},
    {ffgl::kGetThumbnail, ffgl::getThumbnail},
    {ffgl::kGetParameterVisibility, ffgl::getParameterVisibility},
    {ffgl::kGetNumElementSeparators, ffgl::getNumElementSeparators},
    {ffgl::kGetSeparatorElementIndex, ffgl::getSeparatorElementIndex},
    {ffgl::kEnableCapability, ffgl::enableCapability},
    {ffgl::kGetParameterGroup, ffgl::getParameterGroup},
};

} // namespace

FFGL_EXPORT ffgl::Mixed plugMain(uint32_t functionCode, ffgl::Mixed input, void* instance) {
    try {
        for (const RequestEntry& entry : kRequests) {
            if (entry.code == functionCode) {
                return entry.handler(input, instance);
            }
        }
    } catch (...) {
        // Whatever went wrong, the host sees a failed request.
    }
    return ffgl::failResult();
}
