#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/sse/ConvBlocks.h"

#include <cassert>

namespace fx::kernels {
namespace {

// Output channels [o, o + V·L) of pixels p to p + P - 1, accumulators in registers. Each
// accumulator sees the input channels in ascending order, as in the scalar reference.
template <int P, int V, int L> void pixelBlock(const WindowArgs& a, int64_t p, int32_t o) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    __m128 acc[P][V];
    sse::startAtBias<P, V, L>(acc, a.bias + o);
    sse::addInputChannels<P, V, L>(acc, a.in + p * cin, cin, a.weights + o, cin, cout);
    sse::storeFinished<P, V, L>(acc, a.out + p * cout + o, cout, a);
}

template <int P> void pixels(const WindowArgs& a, int64_t p) {
    const int32_t cout = a.outShape.c;
    int32_t o = 0;
    for (; o + 16 <= cout; o += 16) {
        pixelBlock<P, 4, 4>(a, p, o);
    }
    if (o + 8 <= cout) {
        pixelBlock<P, 2, 4>(a, p, o);
        o += 8;
    }
    sse::forLanes(cout - o, [&](auto lanes, int64_t offset) {
        pixelBlock<P, 1, decltype(lanes)::value>(a, p, o + static_cast<int32_t>(offset));
    });
}

} // namespace

void conv1x1_sse(const WindowArgs& a) {
    const int64_t total = a.outShape.count() / a.outShape.c;
    assert(a.inShape.count() / a.inShape.c == total);
    int64_t p = 0;
    // Three pixels by sixteen channels: twelve accumulators, four weight vectors and the broadcast
    // input fill the sixteen SSE registers.
    for (; p + 3 <= total; p += 3) {
        pixels<3>(a, p);
    }
    for (; p < total; ++p) {
        pixels<1>(a, p);
    }
}

} // namespace fx::kernels
