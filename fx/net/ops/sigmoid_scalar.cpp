#include "fx/net/ops/Kernels.h"

#include <cmath>

namespace fx::kernels {

// The exponential in double precision, rounded to single; the rest in single precision. Scalar
// only: there is no vector double exponential to match it.
void sigmoid_scalar(const float* in, float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const float e = static_cast<float>(std::exp(-static_cast<double>(in[i])));
        out[i] = 1.0f / (e + 1.0f);
    }
}

} // namespace fx::kernels
