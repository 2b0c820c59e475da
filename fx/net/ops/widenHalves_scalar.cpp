#include "fx/net/Half.h"
#include "fx/net/ops/Kernels.h"

namespace fx::kernels {

void widenHalves_scalar(const uint16_t* in, float* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        out[i] = halfToFloat(in[i]);
    }
}

} // namespace fx::kernels
