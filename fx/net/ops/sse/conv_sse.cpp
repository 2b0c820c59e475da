#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/ConvBlocks.h"

namespace fx::kernels {
namespace {

// Output channels [o, o + V·L) of P horizontally adjacent pixels that share the tap range t: bias,
// then the in-range taps and the input channels in the reference order.
struct ConvBlock {
    template <int P, int V, int L>
    static void run(const WindowArgs& a, const TapRange& t, float* out, int32_t o);
};

template <int P, int V, int L>
void ConvBlock::run(const WindowArgs& a, const TapRange& t, float* out, int32_t o) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    const int64_t pixelStep = int64_t{a.strideX} * cin;
    __m128 acc[P][V];
    sse::startAtBias<P, V, L>(acc, a.bias + o);
    for (int32_t r = t.r0; r < t.r1; ++r) {
        for (int32_t s = t.s0; s < t.s1; ++s) {
            const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + s)) * cin;
            const float* w = a.weights + (int64_t{r} * a.kernelW + s) * cin * cout + o;
            sse::addInputChannels<P, V, L>(acc, in, pixelStep, w, cin, cout);
        }
    }
    sse::storeFinished<P, V, L>(acc, out + o, cout, a);
}

} // namespace

void conv_sse(const WindowArgs& a) {
    sse::windowBlocks<ConvBlock>(a);
}

} // namespace fx::kernels
