#include "fx/core/ModulePin.h"

#include "platform/ModuleAddress.h"

namespace fx {

namespace {

// Only the host thread calls in, so a plain flag is enough.
bool modulePinned = false;

} // namespace

void pinModuleOnce() {
    if (modulePinned) {
        return;
    }
    modulePinned = true;
    // A failure leaves the module as the host loaded it; there is nothing better to do.
    platform::pinModuleContaining(&modulePinned);
}

} // namespace fx
