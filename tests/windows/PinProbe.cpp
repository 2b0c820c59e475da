// A module that pins itself the way the plug-in does before its first worker thread starts.
#include "fx/core/ModulePin.h"

extern "C" __declspec(dllexport) void pinProbe() {
    fx::pinModuleOnce();
}
