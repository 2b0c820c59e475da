#pragma once

#include "fx/net/ops/wide/WideBlocks.h"

#include <algorithm>

// The wide convolutions over a vector type Vec, instantiated once per instruction set in that
// set's own file. Each output value sees the same terms in the same order as the reference.
namespace fx::kernels::wide {

// Output channels from o of pixels p to p + P - 1 of a 1x1 stride-1 convolution.
template <typename Vec, int P, int V, bool Tail>
QORFX_ALWAYS_INLINE void conv1x1Block(const WindowArgs& a, int64_t p, int32_t o, typename Vec::Mask m) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    typename Vec::Reg acc[P][V];
    startAtBias<Vec, P, V, Tail>(acc, a.bias + o, m);
    addInputChannels<Vec, P, V, Tail>(acc, a.in + p * cin, cin, a.weights + o, cin, cout, m);
    storeFinished<Vec, P, V, Tail>(acc, a.out + p * cout + o, cout, a, m);
}

// Pixels [p, end) in blocks of P, then of P/2, P/4, ... down to single pixels: a short block keeps
// independent accumulators in flight where one pixel at a time would wait on each add.
template <typename Vec, int P, int V, bool Tail>
QORFX_ALWAYS_INLINE void conv1x1Pixels(const WindowArgs& a, int64_t p, int64_t end, int32_t o,
                                       typename Vec::Mask m) {
    for (; p + P <= end; p += P) {
        conv1x1Block<Vec, P, V, Tail>(a, p, o, m);
    }
    if constexpr (P > 1) {
        conv1x1Pixels<Vec, P / 2, V, Tail>(a, p, end, o, m);
    }
}

// Pixels in tiles whose input stays in the first-level cache while every channel block passes over
// it; within a tile, each channel block takes as many pixels at once as its registers allow.
template <typename Vec> void conv1x1(const WindowArgs& a) {
    const int32_t cin = a.inShape.c;
    const int32_t cout = a.outShape.c;
    const int64_t total = a.outShape.count() / cout;
    assert(a.inShape.count() / cin == total);
    constexpr int64_t kTileFloats = 8192;
    constexpr int64_t kTileStep = 48; // a multiple of every block's pixel count
    const int64_t tile = std::max<int64_t>(kTileStep, kTileFloats / cin / kTileStep * kTileStep);
    for (int64_t t0 = 0; t0 < total; t0 += tile) {
        const int64_t t1 = std::min(total, t0 + tile);
        forChannelBlocks<Vec, Vec::kMaxVectors>(cout,
                                                [&](auto v, auto tail, int32_t o, typename Vec::Mask m) {
                                                    constexpr int V = decltype(v)::value;
                                                    constexpr bool Tail = decltype(tail)::value;
                                                    conv1x1Pixels<Vec, Vec::pixelsFor(V), V, Tail>(a, t0, t1, o,
                                                                                                   m);
                                                });
    }
}

// Output channels from o of P horizontally adjacent pixels that share the tap range t: bias, then
// the in-range taps and the input channels in the reference order.
template <typename Vec> struct ConvBlock {
    template <int P, int V, bool Tail>
    static QORFX_ALWAYS_INLINE void run(const WindowArgs& a, const TapRange& t, float* out, int32_t o,
                                        typename Vec::Mask m) {
        const int32_t cin = a.inShape.c;
        const int32_t cout = a.outShape.c;
        const int64_t pixelStep = int64_t{a.strideX} * cin;
        typename Vec::Reg acc[P][V];
        startAtBias<Vec, P, V, Tail>(acc, a.bias + o, m);
        for (int32_t r = t.r0; r < t.r1; ++r) {
            for (int32_t s = t.s0; s < t.s1; ++s) {
                const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + s)) * cin;
                const float* w = a.weights + (int64_t{r} * a.kernelW + s) * cin * cout + o;
                addInputChannels<Vec, P, V, Tail>(acc, in, pixelStep, w, cin, cout, m);
            }
        }
        storeFinished<Vec, P, V, Tail>(acc, out + o, cout, a, m);
    }
};

// Channels from k of P horizontally adjacent pixels that share the tap range t: bias, then the
// in-range taps, rows outer. The pixels share each weight load.
template <typename Vec> struct DepthwiseBlock {
    template <int P, int V, bool Tail>
    static QORFX_ALWAYS_INLINE void run(const WindowArgs& a, const TapRange& t, float* out, int32_t k,
                                        typename Vec::Mask m) {
        const int32_t c = a.outShape.c;
        const int64_t pixelStep = int64_t{a.strideX} * c;
        typename Vec::Reg acc[P][V];
        startAtBias<Vec, P, V, Tail>(acc, a.bias + k, m);
        for (int32_t r = t.r0; r < t.r1; ++r) {
            const float* inRow = a.in + int64_t{t.iy0 + r} * a.inShape.w * c + k;
            const float* wRow = a.weights + int64_t{r} * a.kernelW * c + k;
            for (int32_t s = t.s0; s < t.s1; ++s) {
                const float* in = inRow + int64_t{t.ix0 + s} * c;
                const float* w = wRow + int64_t{s} * c;
                QORFX_UNROLL
                for (int v = 0; v < V; ++v) {
                    const typename Vec::Reg wv = loadVector<Vec, V, Tail>(w + v * Vec::kLanes, v, m);
                    QORFX_UNROLL
                    for (int q = 0; q < P; ++q) {
                        const typename Vec::Reg x =
                            loadVector<Vec, V, Tail>(in + q * pixelStep + v * Vec::kLanes, v, m);
                        acc[q][v] = Vec::add(acc[q][v], Vec::mul(x, wv));
                    }
                }
            }
        }
        storeFinished<Vec, P, V, Tail>(acc, out + k, c, a, m);
    }
};

template <typename Vec> void conv(const WindowArgs& a) {
    windowBlocks<Vec, ConvBlock<Vec>>(a);
}

template <typename Vec> void depthwiseConv(const WindowArgs& a) {
    windowBlocks<Vec, DepthwiseBlock<Vec>>(a);
}

} // namespace fx::kernels::wide
