// Built with AVX-512F enabled (and without FMA); called only when the CPU runs AVX-512F.
#include "fx/net/ops/wide/Avx512Vec.h"
#include "fx/net/ops/wide/WideKernels.h"

namespace fx::kernels {

QORFX_FLATTEN void conv_avx512(const WindowArgs& a) {
    wide::conv<wide::Avx512Vec>(a);
}

QORFX_FLATTEN void conv1x1_avx512(const WindowArgs& a) {
    wide::conv1x1<wide::Avx512Vec>(a);
}

QORFX_FLATTEN void depthwiseConv_avx512(const WindowArgs& a) {
    wide::depthwiseConv<wide::Avx512Vec>(a);
}

} // namespace fx::kernels
