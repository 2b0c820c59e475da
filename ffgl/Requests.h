// One handler per FFGL function code that the module answers. Handlers check every pointer the host
// passes and answer FF_FAIL (or the request's documented "none") for anything they cannot use.
#pragma once

#include "ffgl/FfglAbi.h"

namespace ffgl {

using RequestHandler = Mixed (*)(Mixed input, void* instance);

// Answered from the registered information or the prototype; the instance argument is ignored.
Mixed getInfo(Mixed input, void* instance);
Mixed deinitialise(Mixed input, void* instance);
Mixed getNumParameters(Mixed input, void* instance);
Mixed getParameterName(Mixed input, void* instance);
Mixed getParameterDefault(Mixed input, void* instance);
Mixed getPluginCaps(Mixed input, void* instance);
Mixed getExtendedInfo(Mixed input, void* instance);
Mixed getParameterType(Mixed input, void* instance);
Mixed getNumParameterElements(Mixed input, void* instance);
Mixed getParameterUsage(Mixed input, void* instance);
Mixed getPluginShortName(Mixed input, void* instance);
Mixed initialise(Mixed input, void* instance);
Mixed getParameterElementName(Mixed input, void* instance);
Mixed getParameterElementValue(Mixed input, void* instance);
Mixed getRange(Mixed input, void* instance);
Mixed getParameterVisibility(Mixed input, void* instance);
Mixed getNumElementSeparators(Mixed input, void* instance);
Mixed getSeparatorElementIndex(Mixed input, void* instance);
Mixed getParameterGroup(Mixed input, void* instance);
Mixed getThumbnail(Mixed input, void* instance);
Mixed instantiateGL(Mixed input, void* instance);

// Need a live instance: a null or unknown instance ID gets FF_FAIL.
Mixed getParameterDisplay(Mixed input, void* instance);
Mixed setParameter(Mixed input, void* instance);
Mixed getParameter(Mixed input, void* instance);
Mixed getInputStatus(Mixed input, void* instance);
Mixed processOpenGL(Mixed input, void* instance);
Mixed deinstantiateGL(Mixed input, void* instance);
Mixed setTime(Mixed input, void* instance);
Mixed connect(Mixed input, void* instance);
Mixed disconnect(Mixed input, void* instance);
Mixed resize(Mixed input, void* instance);
Mixed setBeatInfo(Mixed input, void* instance);
Mixed setHostInfo(Mixed input, void* instance);
Mixed setSampleRate(Mixed input, void* instance);
Mixed enableCapability(Mixed input, void* instance);

} // namespace ffgl
