#pragma once

#include "fx/net/LayerRecord.h"
#include "fx/net/ops/Kernels.h"
#include "fx/net/ops/TapRange.h"
#include "fx/net/ops/Unroll.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

// Register blocks of the wide convolutions, over a vector type Vec (Avx2Vec, Avx512Vec). A block
// is V vectors of output channels for each of P pixels, accumulators in registers; when Tail, the
// block's last vector holds fewer channels than a vector, given by a lane mask.
namespace fx::kernels::wide {

template <int N> using Count = std::integral_constant<int, N>;
template <bool B> using Flag = std::bool_constant<B>;

template <typename Vec, bool Tail>
QORFX_ALWAYS_INLINE typename Vec::Reg loadLast(const float* p, typename Vec::Mask m) {
    if constexpr (Tail) {
        return Vec::load(p, m);
    } else {
        return Vec::load(p);
    }
}

template <typename Vec, int V, bool Tail>
QORFX_ALWAYS_INLINE typename Vec::Reg loadVector(const float* p, int v, typename Vec::Mask m) {
    return Tail && v == V - 1 ? loadLast<Vec, Tail>(p, m) : Vec::load(p);
}

template <typename Vec, int V, bool Tail>
QORFX_ALWAYS_INLINE void storeVector(float* p, typename Vec::Reg x, int v, typename Vec::Mask m) {
    if (Tail && v == V - 1) {
        Vec::store(p, x, m);
    } else {
        Vec::store(p, x);
    }
}

// x · min(max(x + 3, 0), 6) · (1/6 as a float), in the reference's order.
template <typename Vec> QORFX_ALWAYS_INLINE typename Vec::Reg hardSwish(typename Vec::Reg x) {
    const typename Vec::Reg clamped =
        Vec::min(Vec::set1(6.0f), Vec::max(Vec::set1(0.0f), Vec::add(x, Vec::set1(3.0f))));
    return Vec::mul(Vec::mul(x, clamped), Vec::set1(0.16666667f));
}

template <typename Vec> QORFX_ALWAYS_INLINE typename Vec::Reg activate(typename Vec::Reg x, int32_t code) {
    if (code == activation::kRelu) {
        return Vec::relu(x);
    }
    if (code == activation::kRelu6) {
        return Vec::relu6(x);
    }
    if (code == kHardSwishActivation) {
        return hardSwish<Vec>(x);
    }
    return x;
}

// Every pixel's accumulators start at the bias of their channels.
template <typename Vec, int P, int V, bool Tail>
QORFX_ALWAYS_INLINE void startAtBias(typename Vec::Reg (&acc)[P][V], const float* bias,
                                     typename Vec::Mask m) {
    QORFX_UNROLL
    for (int v = 0; v < V; ++v) {
        const typename Vec::Reg b = loadVector<Vec, V, Tail>(bias + v * Vec::kLanes, v, m);
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            acc[q][v] = b;
        }
    }
}

// Adds weight times input for terms i ascending, as in the reference: the input channels of a
// pixel, or of a run of kernel columns. Pixel q's terms start at in + q·pixelStep; term i's
// weights for the block start at w + i·cout.
template <typename Vec, int P, int V, bool Tail>
QORFX_ALWAYS_INLINE void addInputChannels(typename Vec::Reg (&acc)[P][V], const float* in, int64_t pixelStep,
                                          const float* w, int32_t terms, int32_t cout, typename Vec::Mask m) {
    for (int32_t i = 0; i < terms; ++i, w += cout) {
        typename Vec::Reg wv[V];
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            wv[v] = loadVector<Vec, V, Tail>(w + v * Vec::kLanes, v, m);
        }
        QORFX_UNROLL
        for (int q = 0; q < P; ++q) {
            const typename Vec::Reg x = Vec::broadcast(in + q * pixelStep + i);
            QORFX_UNROLL
            for (int v = 0; v < V; ++v) {
                acc[q][v] = Vec::add(acc[q][v], Vec::mul(wv[v], x));
            }
        }
    }
}

// Pixel q's channels go to out + q·pixelStride, finished as WindowArgs describes.
template <typename Vec, int P, int V, bool Tail>
QORFX_ALWAYS_INLINE void storeFinished(const typename Vec::Reg (&acc)[P][V], float* out, int64_t pixelStride,
                                       const WindowArgs& a, typename Vec::Mask m) {
    QORFX_UNROLL
    for (int q = 0; q < P; ++q) {
        QORFX_UNROLL
        for (int v = 0; v < V; ++v) {
            float* to = out + q * pixelStride + v * Vec::kLanes;
            typename Vec::Reg x = activate<Vec>(acc[q][v], a.activation);
            if (a.addend) {
                const typename Vec::Reg y = loadVector<Vec, V, Tail>(a.addend + (to - a.out), v, m);
                x = a.addendFirst ? Vec::add(y, x) : Vec::add(x, y);
            }
            storeVector<Vec, V, Tail>(to, activate<Vec>(x, a.then), v, m);
        }
    }
}

// The blocks that remain after the full ones: V vectors, the last one partial when tail.
template <typename Vec, int V, typename Body>
QORFX_ALWAYS_INLINE void lastBlock(int vectors, bool tail, int32_t o, typename Vec::Mask m, Body& body) {
    if constexpr (V >= 1) {
        if (vectors != V) {
            lastBlock<Vec, V - 1>(vectors, tail, o, m, body);
        } else if (tail) {
            body(Count<V>{}, Flag<true>{}, o, m);
        } else {
            body(Count<V>{}, Flag<false>{}, o, m);
        }
    }
}

// Calls body(Count<V>, Flag<Tail>, o, mask) for the channels [0, c) in blocks of at most MaxV
// vectors starting at channel o.
template <typename Vec, int MaxV, typename Body>
QORFX_ALWAYS_INLINE void forChannelBlocks(int32_t c, Body&& body) {
    constexpr int32_t kBlock = MaxV * Vec::kLanes;
    const typename Vec::Mask full = Vec::maskOf(Vec::kLanes);
    int32_t o = 0;
    for (; o + kBlock <= c; o += kBlock) {
        body(Count<MaxV>{}, Flag<false>{}, o, full);
    }
    const int32_t rest = c - o;
    if (rest > 0) {
        const int vectors = (rest + Vec::kLanes - 1) / Vec::kLanes;
        const int lastLanes = rest - (vectors - 1) * Vec::kLanes;
        lastBlock<Vec, MaxV>(vectors, lastLanes != Vec::kLanes, o, Vec::maskOf(lastLanes), body);
    }
}

// Where the pixels of a block lie apart, in floats: side by side in a row or one above another
// in a column.
struct PixelSteps {
    int64_t in;
    int64_t out;
};

QORFX_ALWAYS_INLINE PixelSteps alongRow(const WindowArgs& a) {
    return {int64_t{a.strideX} * a.inShape.c, a.outShape.c};
}

QORFX_ALWAYS_INLINE PixelSteps alongColumn(const WindowArgs& a) {
    return {int64_t{a.strideY} * a.inShape.w * a.inShape.c, int64_t{a.outShape.w} * a.outShape.c};
}

// visit(ox, Count<n>) for the block at ox of a row's split: n = P pixels whose windows lie inside
// the input along x (so they share one tap range), else P/2, ..., down to a single pixel. The
// split is the same for every row.
template <int P, typename Visit>
QORFX_ALWAYS_INLINE int32_t visitWidestBlock(const WindowArgs& a, int32_t ox, Visit& visit) {
    if constexpr (P > 1) {
        if (ox + P <= a.outShape.w && tapRange(a, 0, ox).s0 == 0 &&
            tapRange(a, 0, ox + P - 1).s1 == a.kernelW) {
            visit(ox, Count<P>{});
            return P;
        }
        return visitWidestBlock<P / 2>(a, ox, visit);
    } else {
        visit(ox, Count<1>{});
        return 1;
    }
}

template <int P, typename Visit> QORFX_ALWAYS_INLINE void visitRowSplit(const WindowArgs& a, Visit&& visit) {
    for (int32_t ox = 0; ox < a.outShape.w;) {
        ox += visitWidestBlock<P>(a, ox, visit);
    }
}

// Whether output row oy's windows lie inside the input along y.
QORFX_ALWAYS_INLINE bool insideAlongY(const WindowArgs& a, int32_t oy) {
    const TapRange t = tapRange(a, oy, 0);
    return t.r0 == 0 && t.r1 == a.kernelH;
}

// The output pixels of a window convolution, in blocks whose pixels share one tap range, so that
// many accumulators are in flight: P pixels of a row where their windows lie inside the input
// along x (fewer at a row's end), and, for the pixels near the left and right borders, P pixels of
// a column where their windows lie inside along y; one pixel at a time only near the corners.
// Block::run<P, V, Tail>(a, t, steps, out, o, mask) writes channels from o of P pixels steps apart
// at out, the first of which has tap range t.
template <typename Vec, typename Block, int P = 4>
QORFX_ALWAYS_INLINE void windowBlocks(const WindowArgs& a) {
    const TensorShape& os = a.outShape;
    assert(a.kernelH > 0 && a.kernelW > 0 && a.strideY > 0 && a.strideX > 0);
    constexpr int kMaxV = Vec::kMaxVectors > 2 ? 2 : Vec::kMaxVectors;
    const auto run = [&](auto pixels, int32_t oy, int32_t ox, const PixelSteps& steps) {
        const TapRange t = tapRange(a, oy, ox);
        float* out = a.out + (int64_t{oy} * os.w + ox) * os.c;
        forChannelBlocks<Vec, kMaxV>(os.c, [&](auto v, auto tail, int32_t o, typename Vec::Mask m) {
            Block::template run<decltype(pixels)::value, decltype(v)::value, decltype(tail)::value>(
                a, t, steps, out, o, m);
        });
    };
    for (int32_t oy = 0; oy < os.h;) {
        const bool column = oy + P <= os.h && insideAlongY(a, oy) && insideAlongY(a, oy + P - 1);
        const int32_t rows = column ? P : 1;
        for (int32_t y = oy; y < oy + rows; ++y) {
            visitRowSplit<P>(a, [&](int32_t ox, auto pixels) {
                if (decltype(pixels)::value > 1 || !column) {
                    run(pixels, y, ox, alongRow(a));
                }
            });
        }
        if (column) {
            visitRowSplit<P>(a, [&](int32_t ox, auto pixels) {
                if constexpr (decltype(pixels)::value == 1) {
                    run(Count<P>{}, oy, ox, alongColumn(a));
                }
            });
        }
        oy += rows;
    }
}

} // namespace fx::kernels::wide
