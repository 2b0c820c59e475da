// Built with AVX2 enabled (and without FMA); called only when the CPU runs AVX2.
#include "fx/net/ops/wide/Avx2Vec.h"
#include "fx/net/ops/wide/WideKernels.h"

namespace fx::kernels {

QORFX_FLATTEN void conv_avx2(const WindowArgs& a) {
    wide::conv<wide::Avx2Vec>(a);
}

QORFX_FLATTEN void conv1x1_avx2(const WindowArgs& a) {
    wide::conv1x1<wide::Avx2Vec>(a);
}

QORFX_FLATTEN void depthwiseConv_avx2(const WindowArgs& a) {
    wide::depthwiseConv<wide::Avx2Vec>(a);
}

} // namespace fx::kernels
