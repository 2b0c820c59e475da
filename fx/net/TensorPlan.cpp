#include "fx/net/TensorPlan.h"

#include "fx/net/Net.h"

#include <algorithm>
#include <limits>

namespace fx {
namespace {

constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
constexpr int64_t kAlignment = 16; // floats: 64 bytes, the widest vector

struct Access {
    int32_t firstWrite = kNever;
    int32_t firstRead = kNever;
    int32_t last = -1;
    bool partial = false;
};

bool readsTwo(int32_t code) {
    return code == op::kAdd || code == op::kMultiply || code == op::kConcatenate;
}

// Elements a layer writes from the start of its output; the kernels leave any others as they were.
int64_t elementsWritten(const int32_t* f, const std::vector<TensorShape>& shapes) {
    const TensorShape& in = shapes[static_cast<size_t>(f[field::kInput])];
    const int64_t out = shapes[static_cast<size_t>(f[field::kOutput])].count();
    switch (f[field::kOp]) {
    case op::kCopy:
        return std::min(in.count(), out);
    case op::kGlobalAveragePool:
        return std::max(in.c, 0);
    case op::kConcatenate: {
        const TensorShape& in2 = shapes[static_cast<size_t>(f[field::kInput2])];
        if (f[field::kAxis] != 3) {
            return in.count() + in2.count();
        }
        return in.c < 1 || in.count() < in.c ? 0 : in.count() / in.c * (int64_t{in.c} + in2.c);
    }
    default:
        return out;
    }
}

struct Recorder {
    std::vector<Access>& accesses;
    int32_t step;

    void read(int32_t t) {
        Access& a = accesses[static_cast<size_t>(t)];
        a.firstRead = std::min(a.firstRead, step);
        a.last = std::max(a.last, step);
    }
    void write(int32_t t, bool partial) {
        Access& a = accesses[static_cast<size_t>(t)];
        a.firstWrite = std::min(a.firstWrite, step);
        a.last = std::max(a.last, step);
        a.partial = a.partial || partial;
    }
};

// Every tensor's accesses when the layers run as recorded, or with their folds.
std::vector<Access> accessesOf(const std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                               bool folds) {
    std::vector<Access> accesses(shapes.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const int32_t* f = layers[i].record.fields;
        const int32_t code = f[field::kOp];
        if (code < op::kConv || code > op::kTransposedConv) {
            continue;
        }
        Recorder r{accesses, static_cast<int32_t>(i)};
        r.read(f[field::kInput]);
        if (readsTwo(code)) {
            r.read(f[field::kInput2]);
        }
        const LayerFold& fold = layers[i].fold;
        if (folds && fold.layers > 0) {
            if (fold.addend >= 0) {
                r.read(fold.addend);
            }
            r.write(fold.output, false);
            i += static_cast<size_t>(fold.layers);
        } else {
            const int32_t out = f[field::kOutput];
            r.write(out, elementsWritten(f, shapes) < shapes[static_cast<size_t>(out)].count());
        }
    }
    return accesses;
}

bool mustPin(const Access& a) {
    const bool touched = a.last >= 0;
    return touched && (a.firstWrite == kNever || a.firstRead <= a.firstWrite || a.partial);
}

int64_t reserved(const PlannedTensor& t) {
    return (t.count + kAlignment - 1) / kAlignment * kAlignment;
}

bool overlapInTime(const PlannedTensor& a, const PlannedTensor& b) {
    return a.first <= b.last && b.first <= a.last;
}

} // namespace

TensorPlan planTensors(const std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                       const std::vector<int32_t>& keptTensors) {
    const std::vector<Access> recorded = accessesOf(layers, shapes, false);
    const std::vector<Access> folded = accessesOf(layers, shapes, true);
    std::vector<bool> pinned(shapes.size(), false);
    for (int32_t t : keptTensors) {
        pinned[static_cast<size_t>(t)] = true;
    }

    TensorPlan plan;
    plan.tensors.resize(shapes.size());
    const auto wholeRun = static_cast<int32_t>(layers.size());
    std::vector<size_t> order;
    for (size_t t = 0; t < shapes.size(); ++t) {
        const Access& a = recorded[t];
        const Access& b = folded[t];
        PlannedTensor& p = plan.tensors[t];
        if (pinned[t] || mustPin(a) || mustPin(b)) {
            p.first = 0;
            p.last = wholeRun;
        } else if (a.last >= 0 || b.last >= 0) {
            p.first = std::min(a.firstWrite, b.firstWrite);
            p.last = std::max(a.last, b.last);
        } else {
            continue;
        }
        p.count = shapes[t].count();
        order.push_back(t);
    }
    // A total order, so the plan does not depend on the sort's algorithm.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PlannedTensor& x = plan.tensors[a];
        const PlannedTensor& y = plan.tensors[b];
        if (x.count != y.count) {
            return x.count > y.count;
        }
        return x.first != y.first ? x.first < y.first : a < b;
    });

    std::vector<const PlannedTensor*> placed;
    std::vector<const PlannedTensor*> living;
    for (size_t t : order) {
        PlannedTensor& p = plan.tensors[t];
        living.clear();
        for (const PlannedTensor* q : placed) {
            if (overlapInTime(*q, p)) {
                living.push_back(q);
            }
        }
        std::sort(living.begin(), living.end(),
                  [](const PlannedTensor* a, const PlannedTensor* b) { return a->offset < b->offset; });
        int64_t offset = 0;
        for (const PlannedTensor* q : living) {
            if (offset + reserved(p) <= q->offset) {
                break;
            }
            offset = std::max(offset, q->offset + reserved(*q));
        }
        p.offset = offset;
        plan.arenaCount = std::max(plan.arenaCount, offset + reserved(p));
        placed.push_back(&p);
    }
    return plan;
}

} // namespace fx
