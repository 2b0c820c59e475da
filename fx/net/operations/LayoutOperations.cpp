// Layers that move, pick or average elements: global average pool, resize, pad, copy, concatenate
// and depth to space.
#include "fx/net/LayerCheck.h"
#include "fx/net/operations/OperationEntries.h"
#include "fx/net/ops/KernelSet.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace fx::operations {
namespace {

// Far beyond the 2 to 8 of real networks, so that a larger block is the fault named rather than
// the shapes it would need.
constexpr int64_t kMaxBlock = 64;

void checkGlobalAveragePool(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    if (out.h != 1 || out.w != 1 || out.c != in.c) {
        c.fail("output must be 1x1 with the input's " + std::to_string(in.c) + " channels");
    }
}

// One value per channel, the rest of the output left as it was.
int64_t globalAveragePoolWritten(const int32_t* f, const std::vector<TensorShape>& shapes) {
    return std::max(shapes[static_cast<size_t>(f[field::kInput])].c, 0);
}

void runGlobalAveragePool(const LayerRun& r) {
    r.kernels.globalAveragePool(r.tensor(field::kInput), r.shape(field::kInput), r.tensor(field::kOutput));
}

void checkResize(LayerCheck& c) {
    c.requireSameChannels(c.shape(field::kInput), c.shape(field::kOutput));
    for (int k : {field::kAlignCorners, field::kHalfPixel, field::kMethod}) {
        c.require(c.field(k) == 0 || c.field(k) == 1, k, "must be 0 or 1");
    }
    // Together they would sample past the input's last row and column.
    c.require(c.field(field::kAlignCorners) == 0 || c.field(field::kHalfPixel) == 0, field::kHalfPixel,
              "and so is align corners: a resize takes one of them at most");
}

void runResize(const LayerRun& r) {
    const int32_t* f = r.fields;
    const kernels::ResizeArgs args{r.tensor(field::kInput),      r.shape(field::kInput),
                                   r.tensor(field::kOutput),     r.shape(field::kOutput),
                                   f[field::kAlignCorners] == 1, f[field::kHalfPixel] == 1};
    if (f[field::kMethod] == 1) {
        kernels::resizeNearest_scalar(args);
    } else {
        r.kernels.resizeBilinear(args);
    }
}

void checkPad(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    const std::tuple<int, int32_t, int32_t, const char*> placed[] = {
        {field::kPadTop, in.h, out.h, "rows"},
        {field::kPadLeft, in.w, out.w, "columns"},
        {field::kChannelsBefore, in.c, out.c, "channels"}};
    for (const auto& [k, inSide, outSide, what] : placed) {
        c.require(c.field(k) >= 0 && int64_t{c.field(k)} + inSide <= outSide, k,
                  "but the input's " + std::to_string(inSide) + " " + what + " do not fit in the output's " +
                      std::to_string(outSide));
    }
}

void runPad(const LayerRun& r) {
    const int32_t* f = r.fields;
    kernels::pad_scalar(r.tensor(field::kInput), r.shape(field::kInput), r.tensor(field::kOutput),
                        r.shape(field::kOutput), f[field::kPadTop], f[field::kPadLeft],
                        f[field::kChannelsBefore]);
}

// Any sizes: the smaller count is copied.
int64_t copyWritten(const int32_t* f, const std::vector<TensorShape>& shapes) {
    return std::min(shapes[static_cast<size_t>(f[field::kInput])].count(),
                    shapes[static_cast<size_t>(f[field::kOutput])].count());
}

void runCopy(const LayerRun& r) {
    kernels::copy_scalar(r.tensor(field::kInput), r.shape(field::kInput).count(), r.tensor(field::kOutput),
                         r.shape(field::kOutput).count());
}

void checkConcatenate(LayerCheck& c) {
    const TensorShape& a = c.shape(field::kInput);
    const TensorShape& b = c.shape(field::kInput2);
    const TensorShape& out = c.shape(field::kOutput);
    if (c.field(field::kAxis) != 3) {
        if (out.count() != a.count() + b.count()) {
            c.fail("output has " + std::to_string(out.count()) + " elements, not the inputs' " +
                   std::to_string(a.count() + b.count()));
        }
        return;
    }
    const int64_t pixels = int64_t{out.h} * out.w;
    if (int64_t{a.h} * a.w != pixels || int64_t{b.h} * b.w != pixels || out.c != a.c + b.c) {
        c.fail("along channels the inputs and output must have the same pixels and the output the sum "
               "of the channels");
    }
}

int64_t concatenateWritten(const int32_t* f, const std::vector<TensorShape>& shapes) {
    const TensorShape& in = shapes[static_cast<size_t>(f[field::kInput])];
    const TensorShape& in2 = shapes[static_cast<size_t>(f[field::kInput2])];
    if (f[field::kAxis] != 3) {
        return in.count() + in2.count();
    }
    return in.c < 1 || in.count() < in.c ? 0 : in.count() / in.c * (int64_t{in.c} + in2.c);
}

void runConcatenate(const LayerRun& r) {
    kernels::concatenate_scalar(r.tensor(field::kInput), r.shape(field::kInput), r.tensor(field::kInput2),
                                r.shape(field::kInput2), r.tensor(field::kOutput), r.fields[field::kAxis]);
}

void checkDepthToSpace(LayerCheck& c) {
    const TensorShape& in = c.shape(field::kInput);
    const TensorShape& out = c.shape(field::kOutput);
    const int64_t b = c.field(field::kBlockSize);
    c.require(b >= 1 && b <= kMaxBlock, field::kBlockSize, "must be 1 to " + std::to_string(kMaxBlock));
    if (c.failed()) {
        return;
    }
    c.require(in.c % (b * b) == 0, field::kBlockSize,
              "but the input's " + std::to_string(in.c) + " channels are not a multiple of " +
                  std::to_string(b * b));
    if (c.failed()) {
        return;
    }
    const auto hwc = [](int64_t h, int64_t w, int64_t ch) {
        return std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(ch);
    };
    const int64_t h = in.h * b;
    const int64_t w = in.w * b;
    const int64_t ch = in.c / (b * b);
    if (out.h != h || out.w != w || out.c != ch) {
        c.fail("output is " + hwc(out.h, out.w, out.c) + ", but block size " + std::to_string(b) + " from " +
               hwc(in.h, in.w, in.c) + " gives " + hwc(h, w, ch));
    }
}

void runDepthToSpace(const LayerRun& r) {
    kernels::depthToSpace_scalar(r.tensor(field::kInput), r.shape(field::kInput), r.tensor(field::kOutput),
                                 r.fields[field::kBlockSize]);
}

const char* const kResizeParameters[8] = {"align corners", "half-pixel centres", "method",    "parameter",
                                          "parameter",     "parameter",          "parameter", "parameter"};
const char* const kPadParameters[8] = {
    "rows at the top", "rows at the bottom", "columns at the left", "columns at the right",
    "channels before", "channels after",     "parameter",           "parameter"};
const char* const kAxisParameters[8] = {"axis",      "parameter", "parameter", "parameter",
                                        "parameter", "parameter", "parameter", "parameter"};
const char* const kBlockParameters[8] = {"block size", "parameter", "parameter", "parameter",
                                         "parameter",  "parameter", "parameter", "parameter"};

} // namespace

// clang-format off
//                               name                   two    weights window elementwise folded
const Operation kGlobalAveragePool{"global average pool", false, false,  false, false,      0,
                                   kWindowParameters, checkGlobalAveragePool, globalAveragePoolWritten,
                                   runGlobalAveragePool};
const Operation kResize           {"resize",              false, false,  false, false,      0,
                                   kResizeParameters, checkResize,       nullptr,            runResize};
const Operation kPad              {"pad",                 false, false,  false, false,      0,
                                   kPadParameters,    checkPad,          nullptr,            runPad};
const Operation kCopy             {"copy",                false, false,  false, false,      0,
                                   kWindowParameters, nullptr,           copyWritten,        runCopy};
const Operation kConcatenate      {"concatenate",         true,  false,  false, false,      0,
                                   kAxisParameters,   checkConcatenate,  concatenateWritten, runConcatenate};
const Operation kDepthToSpace     {"depth to space",      false, false,  false, false,      0,
                                   kBlockParameters,  checkDepthToSpace, nullptr,            runDepthToSpace};
// clang-format on

} // namespace fx::operations
