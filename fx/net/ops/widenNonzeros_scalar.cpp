#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/WidenNonzerosFrom.h"

#include <algorithm>
#include <cstring>

namespace fx::kernels {

void widenNonzeros_scalar(const uint64_t* nonzero, const uint16_t* halves, int64_t valueCount, float* out,
                          int64_t count) {
    widenNonzerosFrom(nonzero, halves, out, 0, 0, count);
    (void)valueCount;
}

void spreadNonzeros_scalar(const uint64_t* nonzero, const float* values, float* out, int64_t count) {
    int64_t next = 0;
    for (int64_t base = 0; base < count; base += 64) {
        const uint64_t bits = nonzero[base / 64];
        const int64_t n = std::min<int64_t>(64, count - base);
        const uint64_t all = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
        if (bits == 0) {
            std::fill(out + base, out + base + n, 0.0f);
        } else if (bits == all) {
            // The values may lie ahead of their places in out itself.
            std::memmove(out + base, values + next, sizeof(float) * static_cast<size_t>(n));
            next += n;
        } else {
            for (int64_t j = 0; j < n; ++j) {
                const bool set = (bits >> j) & 1u;
                out[base + j] = set ? values[next] : 0.0f;
                next += set;
            }
        }
    }
}

} // namespace fx::kernels
