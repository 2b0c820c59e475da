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
        forChannelBlocks<Vec, Vec::kMaxVectors>(
            cout, [&](auto v, auto tail, int32_t o, typename Vec::Mask m) {
                constexpr int V = decltype(v)::value;
                constexpr bool Tail = decltype(tail)::value;
                conv1x1Pixels<Vec, Vec::pixelsFor(V), V, Tail>(a, t0, t1, o, m);
            });
    }
}

// Output channels from o of P pixels, steps apart, that share the tap range t: bias, then
// the in-range taps and the input channels in the reference order. Within a kernel row the
// in-range columns' input channels lie back to back in the input, and their weights too, so each
// row is one run over (column, input channel): few loop starts when the input has few channels.
template <typename Vec> struct ConvBlock {
    template <int P, int V, bool Tail>
    static QORFX_ALWAYS_INLINE void run(const WindowArgs& a, const TapRange& t, const PixelSteps& steps,
                                        float* out, int32_t o, typename Vec::Mask m) {
        const int32_t cin = a.inShape.c;
        const int32_t cout = a.outShape.c;
        const int32_t rowTerms = (t.s1 - t.s0) * cin;
        typename Vec::Reg acc[P][V];
        startAtBias<Vec, P, V, Tail>(acc, a.bias + o, m);
        for (int32_t r = t.r0; r < t.r1; ++r) {
            const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + (t.ix0 + t.s0)) * cin;
            const float* w = a.weights + (int64_t{r} * a.kernelW + t.s0) * cin * cout + o;
            addInputChannels<Vec, P, V, Tail>(acc, in, steps.in, w, rowTerms, cout, m);
        }
        storeFinished<Vec, P, V, Tail>(acc, out + o, steps.out, a, m);
    }
};

// Channels from k of P pixels, steps apart, that share the tap range t: bias, then the
// in-range taps, rows outer. The pixels share each weight load.
template <typename Vec> struct DepthwiseBlock {
    template <int P, int V, bool Tail>
    static QORFX_ALWAYS_INLINE void run(const WindowArgs& a, const TapRange& t, const PixelSteps& steps,
                                        float* out, int32_t k, typename Vec::Mask m) {
        const int32_t c = a.outShape.c;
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
                            loadVector<Vec, V, Tail>(in + q * steps.in + v * Vec::kLanes, v, m);
                        acc[q][v] = Vec::add(acc[q][v], Vec::mul(x, wv));
                    }
                }
            }
        }
        storeFinished<Vec, P, V, Tail>(acc, out + k, steps.out, a, m);
    }
};

// One channel vector from k of P horizontally adjacent pixels whose windows lie inside the input
// along x, for a kernel KW wide at stride S: each input column of a kernel row is loaded once and
// added to every pixel whose window holds it, so a pixel still takes its taps in the reference
// order (rows outer, columns ascending).
template <typename Vec, int KW, int S, int P, bool Tail>
QORFX_ALWAYS_INLINE void slidingDepthwise(const WindowArgs& a, const TapRange& t, float* out, int32_t k,
                                          typename Vec::Mask m) {
    using Reg = typename Vec::Reg;
    const int32_t c = a.outShape.c;
    Reg acc[P][1];
    startAtBias<Vec, P, 1, Tail>(acc, a.bias + k, m);
    for (int32_t r = t.r0; r < t.r1; ++r) {
        const float* in = a.in + (int64_t{t.iy0 + r} * a.inShape.w + t.ix0) * c + k;
        const float* w = a.weights + int64_t{r} * KW * c + k;
        Reg wv[KW];
        QORFX_UNROLL
        for (int s = 0; s < KW; ++s) {
            wv[s] = loadLast<Vec, Tail>(w + int64_t{s} * c, m);
        }
        QORFX_UNROLL
        for (int j = 0; j < (P - 1) * S + KW; ++j) {
            const Reg x = loadLast<Vec, Tail>(in + int64_t{j} * c, m);
            QORFX_UNROLL
            for (int q = 0; q < P; ++q) {
                const int s = j - q * S;
                if (s >= 0 && s < KW) {
                    acc[q][0] = Vec::add(acc[q][0], Vec::mul(x, wv[s]));
                }
            }
        }
    }
    storeFinished<Vec, P, 1, Tail>(acc, out + k, c, a, m);
}

// A depthwise convolution with kernel width KW and stride S along x: pixels whose windows lie
// inside the input along x in sliding blocks as wide as the registers allow, then of 4; those near
// the borders one at a time.
template <typename Vec, int KW, int S> void slidingDepthwiseConv(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    const auto inside = [&](int32_t oy, int32_t ox, int32_t pixels) {
        return ox + pixels <= os.w && tapRange(a, oy, ox).s0 == 0 &&
               tapRange(a, oy, ox + pixels - 1).s1 == KW;
    };
    const auto block = [&](auto pixels, int32_t oy, int32_t ox) {
        constexpr int P = decltype(pixels)::value;
        const TapRange t = tapRange(a, oy, ox);
        float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
        forChannelBlocks<Vec, 1>(os.c, [&](auto, auto tail, int32_t k, typename Vec::Mask m) {
            if constexpr (P == 1) {
                DepthwiseBlock<Vec>::template run<1, 1, decltype(tail)::value>(a, t, alongRow(a), out, k, m);
            } else {
                slidingDepthwise<Vec, KW, S, P, decltype(tail)::value>(a, t, out, k, m);
            }
        });
    };
    constexpr int kWide = Vec::kSlidingPixels;
    for (int32_t oy = 0; oy < os.h; ++oy) {
        int32_t ox = 0;
        while (ox < os.w) {
            if (inside(oy, ox, kWide)) {
                block(Count<kWide>{}, oy, ox);
                ox += kWide;
            } else if (inside(oy, ox, 4)) {
                block(Count<4>{}, oy, ox);
                ox += 4;
            } else {
                block(Count<1>{}, oy, ox);
                ox += 1;
            }
        }
    }
}

// Six pixels a block: with two vectors of channels their accumulators, the weights, the input and
// a product fill the 16 AVX2 registers.
template <typename Vec> void conv(const WindowArgs& a) {
    windowBlocks<Vec, ConvBlock<Vec>, 6>(a);
}

// The kernels of the embedded models slide where the vector type has the registers for it; any
// other shape takes the general blocks.
template <typename Vec> void depthwiseConv(const WindowArgs& a) {
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    const int32_t kw = a.kernelW;
    const int32_t sx = a.strideX;
    if constexpr (Vec::kSlidingPixels == 0) {
        // Six pixels: twelve chains of adds cover the add latency.
        windowBlocks<Vec, DepthwiseBlock<Vec>, 6>(a);
    } else if (kw == 3 && sx == 1) {
        slidingDepthwiseConv<Vec, 3, 1>(a);
    } else if (kw == 3 && sx == 2) {
        slidingDepthwiseConv<Vec, 3, 2>(a);
    } else if (kw == 5 && sx == 1) {
        slidingDepthwiseConv<Vec, 5, 1>(a);
    } else if (kw == 5 && sx == 2) {
        slidingDepthwiseConv<Vec, 5, 2>(a);
    } else {
        windowBlocks<Vec, DepthwiseBlock<Vec>>(a);
    }
}

} // namespace fx::kernels::wide
