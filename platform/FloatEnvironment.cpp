#include "platform/FloatEnvironment.h"

#if QORFX_FLOAT_ENVIRONMENT_MXCSR
#include <xmmintrin.h>
#endif

namespace platform {

#if QORFX_FLOAT_ENVIRONMENT_MXCSR
// All six exceptions masked, round to nearest, flush-to-zero (bit 15) and denormals-are-zero (bit 6)
// off, no exception flag raised: the state the processor and both operating systems start in.
constexpr unsigned int kStandardMxcsr = 0x1F80;

StandardFloatEnvironment::StandardFloatEnvironment() : saved(_mm_getcsr()) {
    _mm_setcsr(kStandardMxcsr);
}

StandardFloatEnvironment::~StandardFloatEnvironment() {
    _mm_setcsr(saved);
}
#else
StandardFloatEnvironment::StandardFloatEnvironment() {
    std::fegetenv(&saved);
    std::fesetenv(FE_DFL_ENV);
}

StandardFloatEnvironment::~StandardFloatEnvironment() {
    std::fesetenv(&saved);
}
#endif

} // namespace platform
