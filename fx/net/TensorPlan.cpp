#include "fx/net/TensorPlan.h"

#include "fx/net/Net.h"
#include "fx/net/Operation.h"

#include <algorithm>
#include <limits>

namespace fx {
namespace {

constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
constexpr int64_t kAlignment = 16; // floats: 64 bytes, the widest vector

constexpr int32_t kBeforeRun = -1; // the step of the caller's writes into the scratch

struct Access {
    int32_t firstWrite = kNever;
    int32_t firstRead = kNever;
    int32_t last = kBeforeRun - 1;
    bool partial = false;

    bool touched() const { return last >= kBeforeRun; }
};

// Elements a layer writes from the start of its output; the kernels leave any others as they were.
int64_t elementsWritten(const int32_t* f, const std::vector<TensorShape>& shapes) {
    const Operation& o = operation(f[field::kOp]);
    return o.elementsWritten != nullptr ? o.elementsWritten(f, shapes)
                                        : shapes[static_cast<size_t>(f[field::kOutput])].count();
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
                               const std::vector<int32_t>& writtenBeforeRun, bool folds) {
    std::vector<Access> accesses(shapes.size());
    for (int32_t t : writtenBeforeRun) {
        Recorder{accesses, kBeforeRun}.write(t, false);
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const int32_t* f = layers[i].record.fields;
        const int32_t code = f[field::kOp];
        if (!op::isOperation(code)) {
            continue;
        }
        Recorder r{accesses, static_cast<int32_t>(i)};
        r.read(f[field::kInput]);
        if (operation(code).readsTwo) {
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

// The output may take the exact place of an input (see Operation::elementwise).
bool inPlaceSafe(int32_t code) {
    return operation(code).elementwise;
}

bool mustPin(const Access& a) {
    return a.touched() && (a.firstWrite == kNever || a.firstRead <= a.firstWrite || a.partial);
}

int64_t reserved(int64_t count) {
    return (count + kAlignment - 1) / kAlignment * kAlignment;
}

Lifetime lifetimeOf(const Access& a) {
    return a.touched() ? Lifetime{a.firstWrite, a.last} : Lifetime{};
}

Lifetime hull(const Lifetime& a, const Lifetime& b) {
    if (a.last < a.first) {
        return b;
    }
    if (b.last < b.first) {
        return a;
    }
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// Tensors that take one another's exact place, in the order they are written: each after an
// in-place-safe layer read the one before for the last time.
struct Groups {
    std::vector<PlannedTensor>& tensors;
    std::vector<size_t> root;
    std::vector<std::vector<size_t>> members; // by root

    // Two lifetimes share no step, or only s when the layer there reads x last and writes y.
    static bool handOver(const Lifetime& x, const Lifetime& y, int32_t s, bool reader) {
        return !x.overlaps(y) || (reader && x.last == s && y.first == s);
    }

    bool canTakePlace(size_t y, size_t x, int32_t s) const {
        for (size_t m : members[root[x]]) {
            const PlannedTensor& a = tensors[m];
            const PlannedTensor& b = tensors[y];
            const bool reader = m == x;
            if (!handOver(a.recorded, b.recorded, s, reader) || !handOver(a.folded, b.folded, s, reader)) {
                return false;
            }
        }
        return true;
    }

    void consider(const int32_t* f, int32_t s, const std::vector<bool>& pinned) {
        const auto y = static_cast<size_t>(f[field::kOutput]);
        if (!inPlaceSafe(f[field::kOp]) || pinned[y] || members[y].size() != 1 || tensors[y].count == 0) {
            return;
        }
        for (int32_t input : {f[field::kInput], operation(f[field::kOp]).readsTwo ? f[field::kInput2] : -1}) {
            const auto x = static_cast<size_t>(input);
            if (input < 0 || x == y || pinned[x] || tensors[x].count != tensors[y].count ||
                !canTakePlace(y, x, s)) {
                continue;
            }
            const size_t r = root[x];
            members[r].push_back(y);
            members[y].clear();
            root[y] = r;
            return;
        }
    }
};

// A group of tensors, or a layer's weights, to be placed in the scratch.
struct Block {
    size_t root;
    int64_t count;
    Lifetime recorded;
    Lifetime folded;
    int64_t offset;

    // Steps from its first to its last in either schedule.
    int64_t span() const {
        const Lifetime both = hull(recorded, folded);
        return int64_t{both.last} - both.first;
    }
};

// Each block in turn at the lowest offset that no block placed before it and living at a common
// step occupies; returns the floats they take.
int64_t placeInOrder(std::vector<Block>& blocks) {
    int64_t end = 0;
    std::vector<const Block*> living;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block& b = blocks[i];
        living.clear();
        for (size_t j = 0; j < i; ++j) {
            if (blocks[j].recorded.overlaps(b.recorded) || blocks[j].folded.overlaps(b.folded)) {
                living.push_back(&blocks[j]);
            }
        }
        std::sort(living.begin(), living.end(),
                  [](const Block* x, const Block* y) { return x->offset < y->offset; });
        int64_t offset = 0;
        for (const Block* q : living) {
            if (offset + reserved(b.count) <= q->offset) {
                break;
            }
            offset = std::max(offset, q->offset + reserved(q->count));
        }
        b.offset = offset;
        end = std::max(end, offset + reserved(b.count));
    }
    return end;
}

// Placed largest first, and first by floats times steps lived: each order is a total one, so the
// plan does not depend on the sort's algorithm, and the one taking less scratch is kept (the first
// of equals), its floats returned. Neither is best for every network.
int64_t placeSmaller(std::vector<Block>& blocks) {
    const auto larger = [](const Block& a, const Block& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return a.recorded.first != b.recorded.first ? a.recorded.first < b.recorded.first : a.root < b.root;
    };
    const auto moreFloatSteps = [&larger](const Block& a, const Block& b) {
        const int64_t x = a.count * (a.span() + 1);
        const int64_t y = b.count * (b.span() + 1);
        return x != y ? x > y : larger(a, b);
    };
    std::sort(blocks.begin(), blocks.end(), larger);
    int64_t scratchCount = placeInOrder(blocks);
    std::vector<Block> other = blocks;
    std::sort(other.begin(), other.end(), moreFloatSteps);
    if (const int64_t count = placeInOrder(other); count < scratchCount) {
        scratchCount = count;
        blocks = std::move(other);
    }
    return scratchCount;
}

} // namespace

TensorPlan planTensors(const std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                       const std::vector<int32_t>& keptTensors,
                       const std::vector<int32_t>& writtenBeforeRun) {
    const std::vector<Access> recorded = accessesOf(layers, shapes, writtenBeforeRun, false);
    const std::vector<Access> folded = accessesOf(layers, shapes, writtenBeforeRun, true);
    std::vector<bool> pinned(shapes.size(), false);
    for (int32_t t : keptTensors) {
        pinned[static_cast<size_t>(t)] = true;
    }

    TensorPlan plan;
    plan.tensors.resize(shapes.size());
    const Lifetime wholeRun{0, static_cast<int32_t>(layers.size())};
    for (size_t t = 0; t < shapes.size(); ++t) {
        const Access& a = recorded[t];
        const Access& b = folded[t];
        PlannedTensor& p = plan.tensors[t];
        if (pinned[t] || mustPin(a) || mustPin(b)) {
            pinned[t] = true;
            p.pinned = true;
            p.recorded = wholeRun;
            p.folded = wholeRun;
            p.count = shapes[t].count();
            p.offset = plan.pinnedCount;
            plan.pinnedCount += reserved(p.count);
        } else if (a.touched() || b.touched()) {
            p.recorded = lifetimeOf(a);
            p.folded = lifetimeOf(b);
            p.count = shapes[t].count();
        }
    }

    Groups groups{plan.tensors, {}, {}};
    for (size_t t = 0; t < shapes.size(); ++t) {
        groups.root.push_back(t);
        groups.members.push_back({t});
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        groups.consider(layers[i].record.fields, static_cast<int32_t>(i), pinned);
    }

    // Each group is placed as one tensor living from its first member's write to its last's read;
    // a layer's weights as one living at its step in either schedule (a convolution is never
    // folded into another layer). Roots past the tensors' numbers are layers.
    std::vector<Block> blocks;
    for (size_t t = 0; t < shapes.size(); ++t) {
        if (groups.root[t] != t || plan.tensors[t].count == 0 || plan.tensors[t].pinned) {
            continue;
        }
        Block b{t, plan.tensors[t].count, {}, {}, 0};
        for (size_t m : groups.members[t]) {
            b.recorded = hull(b.recorded, plan.tensors[m].recorded);
            b.folded = hull(b.folded, plan.tensors[m].folded);
        }
        blocks.push_back(b);
    }
    plan.weightOffsets.assign(layers.size(), -1);
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].weightCount > 0 && op::isOperation(layers[i].record.fields[field::kOp])) {
            const Lifetime step{static_cast<int32_t>(i), static_cast<int32_t>(i)};
            blocks.push_back({shapes.size() + i, layers[i].weightCount, step, step, 0});
        }
    }
    plan.scratchCount = placeSmaller(blocks);
    for (const Block& b : blocks) {
        if (b.root >= shapes.size()) {
            plan.weightOffsets[b.root - shapes.size()] = b.offset;
            continue;
        }
        for (size_t m : groups.members[b.root]) {
            plan.tensors[m].offset = b.offset;
        }
    }
    return plan;
}

} // namespace fx
