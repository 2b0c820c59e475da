// The floating-point environment the networks compute in, whatever the calling thread's is: a host
// thread may flush subnormals to zero or round otherwise, and a worker thread inherits that on
// Linux but starts from the default on Windows.
#pragma once

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#define QORFX_FLOAT_ENVIRONMENT_MXCSR 1
#else
#include <cfenv>
#endif

namespace platform {

// For its lifetime the calling thread computes as IEEE 754 defines by default: round to nearest
// even, subnormals kept as inputs and results (flush-to-zero and denormals-are-zero off), every
// exception masked. The thread's previous environment comes back at the end of the scope.
class StandardFloatEnvironment {
  public:
    StandardFloatEnvironment();
    ~StandardFloatEnvironment();
    StandardFloatEnvironment(const StandardFloatEnvironment&) = delete;
    StandardFloatEnvironment& operator=(const StandardFloatEnvironment&) = delete;

  private:
#if QORFX_FLOAT_ENVIRONMENT_MXCSR
    unsigned int saved; // MXCSR, which rules all SSE and AVX arithmetic
#else
    std::fenv_t saved;
#endif
};

} // namespace platform
