#include "fx/net/ops/KernelSet.h"

namespace fx::kernels {
namespace {

constexpr KernelSet kScalar{false,
                            conv_scalar,
                            conv1x1_scalar,
                            depthwiseConv_scalar,
                            transposedConv_scalar,
                            hardSwish_scalar,
                            relu_scalar,
                            relu6_scalar,
                            add_scalar,
                            multiply_scalar,
                            globalAveragePool_scalar,
                            averagePool_scalar,
                            maxPool_scalar,
                            resizeBilinear_scalar,
                            widenHalves_scalar,
                            widenNonzeros_scalar};

#if QORFX_NET_SSE
constexpr KernelSet kSse2{true,
                          conv_sse,
                          conv1x1_sse,
                          depthwiseConv_sse,
                          transposedConv_sse,
                          hardSwish_sse,
                          relu_sse,
                          relu6_sse,
                          add_sse,
                          multiply_sse,
                          globalAveragePool_sse,
                          averagePool_sse,
                          maxPool_sse,
                          resizeBilinear_sse,
                          widenHalves_sse,
                          widenNonzeros_sse};

// The wide kernels where they pay; the rest of each set is SSE2.
constexpr KernelSet
withWide(KernelSet set, void (*conv)(const WindowArgs&), void (*conv1x1)(const WindowArgs&),
         void (*depthwise)(const WindowArgs&), void (*resizeBilinear)(const ResizeArgs&),
         void (*widenNonzeros)(const uint64_t*, const uint16_t*, int64_t, float*, int64_t)) {
    set.conv = conv;
    set.conv1x1 = conv1x1;
    set.depthwiseConv = depthwise;
    set.resizeBilinear = resizeBilinear;
    set.widenHalves = widenHalves_avx2;
    set.widenNonzeros = widenNonzeros;
    return set;
}

constexpr KernelSet kAvx2 =
    withWide(kSse2, conv_avx2, conv1x1_avx2, depthwiseConv_avx2, resizeBilinear_avx2, widenNonzeros_avx2);
constexpr KernelSet kAvx512 = withWide(kSse2, conv_avx512, conv1x1_avx512, depthwiseConv_avx512,
                                       resizeBilinear_avx512, widenNonzeros_avx512);
#endif

} // namespace

const KernelSet& kernelSet(NetIsa isa) {
#if QORFX_NET_SSE
    switch (isa) {
    case NetIsa::Scalar:
        return kScalar;
    case NetIsa::Sse2:
        return kSse2;
    case NetIsa::Avx2:
        return kAvx2;
    case NetIsa::Avx512:
        return kAvx512;
    }
#endif
    (void)isa;
    return kScalar;
}

} // namespace fx::kernels
