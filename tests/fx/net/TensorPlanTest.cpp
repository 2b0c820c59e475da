// The tensor plan of every embedded model and of small graphs: tensors that live at the same step
// of one schedule never share floats, nor with the weights of the layer at that step, no layer
// writes over what it reads (an element-wise layer may write exactly over it), and every read, with the
// layers run as recorded or folded and over several runs with another network using the scratch in between,
// finds what the tensor's writer left.
#include "fx/net/TensorPlan.h"
#include "fx/net/ModelWeights.h"
#include "fx/net/Net.h"
#include "fx/net/Operation.h"
#include "fx/net/PadAbsorption.h"
#include "fx/net/models/Models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using fx::LayerRecord;
using fx::NetModel;
using fx::TensorShape;
namespace field = fx::field;
namespace op = fx::op;

constexpr int32_t kUnwritten = -1;
constexpr int32_t kAnotherNetwork = -2;
constexpr int32_t kWeights = -3;

struct Planned {
    std::vector<TensorShape> shapes;
    std::vector<fx::NetLayer> layers;
    std::vector<int32_t> kept;
    fx::TensorPlan plan;
};

// Pads absorbed, folds, then the plan, as Net::load makes them; layers carry the counts of their
// weights, as widened, or, for graphs without weights, one float per output channel.
Planned planOf(const NetModel& m, fx::NetInput input = fx::NetInput::Pinned) {
    Planned p;
    p.shapes.assign(m.tensors, m.tensors + m.tensorCount);
    const auto weights = m.weightCount > 0 ? fx::sharedModelWeights(m) : nullptr;
    for (int32_t i = 0; i < m.layerCount; ++i) {
        const int32_t* f = m.layers[i].fields;
        const int64_t count = weights ? weights->layers[static_cast<size_t>(i)].count
                              : fx::operation(f[field::kOp]).hasWeights ? m.tensors[f[field::kOutput]].c
                                                                        : 0;
        p.layers.push_back({m.layers[i], nullptr, count, nullptr, {}});
    }
    p.kept = {m.input, m.output, m.outputCount >= 2 ? m.secondOutput : m.output};
    fx::absorbZeroPads(p.layers, p.shapes, p.kept);
    fx::planFolds(p.layers, p.shapes, p.kept);
    if (input == fx::NetInput::Scratch) {
        p.plan = fx::planTensors(p.layers, p.shapes, {p.kept[1], p.kept[2]}, {p.kept[0]});
    } else {
        p.plan = fx::planTensors(p.layers, p.shapes, p.kept);
    }
    return p;
}

// Element-wise layers compute each output element from the inputs' elements at its own index, so
// their output may lie exactly over an input they read for the last time.
bool elementWise(int32_t code) {
    return code >= op::kHardSwish && code <= op::kMultiply;
}

// In each schedule a and b live together at one step at most, where an element-wise layer reads
// one for the last time and writes the other.
bool handedOver(const Planned& p, size_t a, size_t b) {
    const auto& t = p.plan.tensors;
    for (bool folds : {false, true}) {
        const fx::Lifetime& x = folds ? t[a].folded : t[a].recorded;
        const fx::Lifetime& y = folds ? t[b].folded : t[b].recorded;
        if (!x.overlaps(y)) {
            continue;
        }
        const bool aFirst = x.last == y.first;
        if (!aFirst && y.last != x.first) {
            return false;
        }
        const int32_t s = aFirst ? x.last : y.last;
        const auto before = static_cast<int32_t>(aFirst ? a : b);
        const auto after = static_cast<int32_t>(aFirst ? b : a);
        const int32_t* f = p.layers[static_cast<size_t>(s)].record.fields;
        const bool reads = f[field::kInput] == before ||
                           (fx::operation(f[field::kOp]).readsTwo && f[field::kInput2] == before);
        if (!elementWise(f[field::kOp]) || f[field::kOutput] != after || !reads) {
            return false;
        }
    }
    return true;
}

// A layer's weights lie in the scratch, apart from every tensor living at its step.
std::string weightsOverlap(const Planned& p) {
    const auto& t = p.plan.tensors;
    for (size_t i = 0; i < p.layers.size(); ++i) {
        const int64_t at = p.plan.weightOffsets[i];
        const int64_t count = p.layers[i].weightCount;
        if ((at < 0) != (count == 0) || (at >= 0 && at + count > p.plan.scratchCount)) {
            return "layer " + std::to_string(i) + "'s weights lie outside the scratch";
        }
        const fx::Lifetime step{static_cast<int32_t>(i), static_cast<int32_t>(i)};
        for (size_t a = 0; a < t.size() && at >= 0; ++a) {
            const bool living =
                t[a].count > 0 && (t[a].recorded.overlaps(step) || t[a].folded.overlaps(step));
            if (living && !t[a].pinned && t[a].offset < at + count && at < t[a].offset + t[a].count) {
                return "layer " + std::to_string(i) + "'s weights overlap tensor " + std::to_string(a);
            }
        }
    }
    return {};
}

std::string overlapInFloats(const Planned& p) {
    if (std::string fault = weightsOverlap(p); !fault.empty()) {
        return fault;
    }
    const auto& t = p.plan.tensors;
    for (size_t a = 0; a < t.size(); ++a) {
        if (t[a].count == 0) {
            continue;
        }
        const int64_t end = t[a].pinned ? p.plan.pinnedCount : p.plan.scratchCount;
        if (t[a].offset < 0 || t[a].offset + t[a].count > end) {
            return "tensor " + std::to_string(a) + " lies outside its floats";
        }
        for (size_t b = a + 1; b < t.size(); ++b) {
            const bool sameTime = t[b].count > 0 && t[a].livesWith(t[b]);
            const bool sameFloats = t[a].pinned == t[b].pinned && t[a].offset < t[b].offset + t[b].count &&
                                    t[b].offset < t[a].offset + t[a].count;
            const bool inPlace =
                t[a].offset == t[b].offset && t[a].count == t[b].count && handedOver(p, a, b);
            if (sameTime && sameFloats && !inPlace) {
                return "tensors " + std::to_string(a) + " and " + std::to_string(b) + " overlap";
            }
        }
    }
    return {};
}

// Runs the schedule on floats of owners: each float records the tensor that last wrote it. Before
// each run another network leaves its own values in the scratch.
struct Simulation {
    const Planned& p;
    std::vector<int32_t> pinned;
    std::vector<int32_t> scratch;
    std::string fault;

    const fx::PlannedTensor& at(int32_t t) const { return p.plan.tensors[static_cast<size_t>(t)]; }
    std::vector<int32_t>::iterator floats(int32_t t) {
        return (at(t).pinned ? pinned : scratch).begin() + at(t).offset;
    }
    bool sameFloats(int32_t a, int64_t acount, int32_t b) const {
        return at(a).pinned == at(b).pinned && at(a).offset < at(b).offset + at(b).count &&
               at(b).offset < at(a).offset + acount;
    }

    // Writers leave the floats past what they write as they were, as the kernels do.
    int64_t written(const int32_t* f) const {
        const TensorShape& in = p.shapes[static_cast<size_t>(f[field::kInput])];
        const int64_t out = p.shapes[static_cast<size_t>(f[field::kOutput])].count();
        switch (f[field::kOp]) {
        case op::kCopy:
            return std::min(in.count(), out);
        case op::kGlobalAveragePool:
            return in.c;
        case op::kConcatenate:
            return in.count() + p.shapes[static_cast<size_t>(f[field::kInput2])].count();
        default:
            return out;
        }
    }
    // Kernels read while they write, so a layer's output must not cover anything it reads, but for
    // an element-wise layer's output lying exactly over an input.
    void write(int32_t t, int64_t count, const std::vector<int32_t>& reads, bool elementWise,
               const std::string& where) {
        for (int32_t r : reads) {
            const bool exact = at(t).offset == at(r).offset && count == at(r).count;
            const bool covers = r != t && sameFloats(t, count, r) && !(elementWise && exact);
            if (covers && fault.empty()) {
                fault = where + " writes tensor " + std::to_string(t) + " over tensor " + std::to_string(r);
            }
        }
        std::fill(floats(t), floats(t) + count, t);
    }
    void read(int32_t t, const std::string& where) {
        const auto begin = floats(t);
        const auto stranger =
            std::find_if(begin, begin + at(t).count, [t](int32_t o) { return o != t && o != kUnwritten; });
        if (stranger != begin + at(t).count && fault.empty()) {
            const std::string by = *stranger == kAnotherNetwork ? "another network"
                                   : *stranger == kWeights      ? "a layer's weights"
                                                                : "tensor " + std::to_string(*stranger);
            fault = where + " reads tensor " + std::to_string(t) + " overwritten by " + by;
        }
    }
    void run(bool folds, int round) {
        std::fill(scratch.begin(), scratch.end(), kAnotherNetwork);
        write(p.kept[0], at(p.kept[0]).count, {}, false, "the caller");
        for (size_t i = 0; i < p.layers.size(); ++i) {
            const int32_t* f = p.layers[i].record.fields;
            const int32_t code = f[field::kOp];
            if (!op::isOperation(code)) {
                continue;
            }
            const std::string where =
                "run " + std::to_string(round) + (folds ? " folded" : "") + ", layer " + std::to_string(i);
            std::vector<int32_t> reads = {f[field::kInput]};
            if (fx::operation(code).readsTwo) {
                reads.push_back(f[field::kInput2]);
            }
            const fx::LayerFold& fold = p.layers[i].fold;
            const bool folded = folds && fold.layers > 0;
            if (folded && fold.addend >= 0) {
                reads.push_back(fold.addend);
            }
            // The layer's weights are widened into the scratch before it reads anything.
            const int64_t weightsAt = p.plan.weightOffsets[i];
            if (weightsAt >= 0) {
                std::fill(scratch.begin() + weightsAt, scratch.begin() + weightsAt + p.layers[i].weightCount,
                          kWeights);
            }
            for (int32_t r : reads) {
                read(r, where);
            }
            if (folded) {
                write(fold.output, at(fold.output).count, reads, false, where);
                i += static_cast<size_t>(fold.layers);
            } else {
                write(f[field::kOutput], written(f), reads, elementWise(code), where);
            }
        }
        read(p.kept[1], "the caller");
        read(p.kept[2], "the caller");
    }
};

// Runs as recorded, then folded twice, then as recorded: a Net may change kernel paths between runs.
std::string readFault(const Planned& p) {
    Simulation s{p,
                 std::vector<int32_t>(static_cast<size_t>(p.plan.pinnedCount), kUnwritten),
                 std::vector<int32_t>(static_cast<size_t>(p.plan.scratchCount), kUnwritten),
                 {}};
    int round = 0;
    for (bool folds : {false, true, true, false}) {
        s.run(folds, ++round);
    }
    return s.fault;
}

int64_t allTensors(const Planned& p) {
    int64_t sum = 0;
    for (const TensorShape& s : p.shapes) {
        sum += s.count();
    }
    return sum;
}

TEST(TensorPlan, EmbeddedModelsShareFloatsSafely) {
    const std::pair<const char*, const NetModel*> models[] = {{"square", &fx::SegmentationSquareModel},
                                                              {"wide", &fx::SegmentationWideModel},
                                                              {"face", &fx::FaceModel},
                                                              {"depth", &fx::DepthModel},
                                                              {"pose", &fx::PoseDetectorModel},
                                                              {"body-lite", &fx::PoseLandmarkLiteModel},
                                                              {"body-full", &fx::PoseLandmarkFullModel}};
    for (const auto& [name, model] : models) {
        for (fx::NetInput input : {fx::NetInput::Pinned, fx::NetInput::Scratch}) {
            const Planned p = planOf(*model, input);
            const char* where = input == fx::NetInput::Scratch ? ", input in the scratch" : "";
            EXPECT_EQ(overlapInFloats(p), "") << name << where;
            EXPECT_EQ(readFault(p), "") << name << where;
            EXPECT_LT(p.plan.pinnedCount + p.plan.scratchCount, allTensors(p) / 2)
                << name << where << ": the plan reuses little";
        }
    }
}

// Graphs built layer by layer; tensor 0 is the input.
struct Graph {
    std::vector<TensorShape> tensors;
    std::vector<LayerRecord> layers;

    int32_t tensor(TensorShape s) {
        tensors.push_back(s);
        return static_cast<int32_t>(tensors.size()) - 1;
    }
    int32_t layer(int32_t code, int32_t in, int32_t in2, TensorShape out, int32_t kernel = 1) {
        const int32_t t = tensor(out);
        layers.push_back({{code, in, in2, t, 1, 1, 0, 0, 0, -1, kernel, kernel}});
        return t;
    }
};

struct GraphCase {
    const char* name;
    Graph graph;
    int32_t output;
    int32_t secondOutput;
};

std::vector<GraphCase> graphCases() {
    const TensorShape small{1, 4, 4, 8};
    const TensorShape big{1, 8, 8, 8};
    std::vector<GraphCase> cases;
    {
        // Two branches from the input, joined by an add.
        Graph g{{small}, {}};
        const int32_t a = g.layer(op::kConv, 0, -1, small, 3);
        const int32_t b = g.layer(op::kDepthwiseConv, 0, -1, small, 3);
        const int32_t a2 = g.layer(op::kRelu, a, -1, small);
        const int32_t out = g.layer(op::kAdd, a2, b, small);
        cases.push_back({"branches joined by an add", g, out, -1});
    }
    {
        // Residual blocks whose convolutions fold their activation and add.
        Graph g{{small}, {}};
        int32_t x = g.layer(op::kConv, 0, -1, small);
        for (int block = 0; block < 3; ++block) {
            const int32_t c = g.layer(op::kConv, x, -1, small);
            const int32_t r = g.layer(op::kRelu6, c, -1, small);
            const int32_t d = g.layer(op::kDepthwiseConv, r, -1, small, 3);
            const int32_t sum = g.layer(op::kAdd, x, d, small);
            x = g.layer(op::kHardSwish, sum, -1, small);
        }
        cases.push_back({"residual adds", g, x, -1});
    }
    {
        // Channel and flat concatenations of branches of different widths.
        Graph g{{small}, {}};
        const int32_t a = g.layer(op::kConv, 0, -1, {1, 4, 4, 3});
        const int32_t b = g.layer(op::kConv, 0, -1, {1, 4, 4, 5});
        const int32_t joined = g.layer(op::kConcatenate, a, b, small);
        g.layers.back().fields[field::kAxis] = 3;
        const int32_t c = g.layer(op::kConv, joined, -1, small);
        const int32_t flat = g.layer(op::kConcatenate, c, a, {1, 1, 176, 1});
        g.layers.back().fields[field::kAxis] = 1;
        cases.push_back({"concatenations", g, flat, -1});
    }
    {
        // The second output is made early and must outlive every later tensor.
        Graph g{{big}, {}};
        const int32_t early = g.layer(op::kConv, 0, -1, {1, 8, 8, 2});
        const int32_t down = g.layer(op::kAveragePool, 0, -1, small, 2);
        const int32_t x = g.layer(op::kConv, down, -1, small);
        const int32_t y = g.layer(op::kRelu, x, -1, small);
        const int32_t up = g.layer(op::kResize, y, -1, big);
        const int32_t out = g.layer(op::kSigmoid, up, -1, big);
        cases.push_back({"two outputs", g, out, early});
    }
    {
        // A multiply reads a tensor that a later layer writes: last run's values, kept between runs.
        Graph g{{small}, {}};
        const int32_t late = g.tensor({1, 1, 1, 8});
        const int32_t big1 = g.layer(op::kConv, 0, -1, big);
        const int32_t scaled = g.layer(op::kMultiply, 0, late, small);
        const int32_t big2 = g.layer(op::kRelu, big1, -1, big);
        g.layers.push_back({{op::kGlobalAveragePool, big2, -1, late, 0, 0, 0, 0, 0, 0, 0, 0}});
        const int32_t out = g.layer(op::kAdd, scaled, late, small);
        cases.push_back({"read before written", g, out, -1});
    }
    {
        // A copy into a larger tensor leaves its tail as it was; a dead tensor could have taken it.
        Graph g{{small}, {}};
        const int32_t wide = g.layer(op::kConv, 0, -1, {1, 4, 4, 16});
        const int32_t narrow = g.layer(op::kConv, wide, -1, {1, 4, 4, 2});
        const int32_t longer = g.layer(op::kCopy, narrow, -1, {1, 1, 1, 64});
        const int32_t out = g.layer(op::kRelu, longer, -1, {1, 1, 1, 64});
        cases.push_back({"copy into a larger tensor", g, out, -1});
    }
    {
        // A depth to space writes as many elements as it reads, each elsewhere: its output may not
        // take its input's place, though an element-wise layer after it may take its own.
        Graph g{{small}, {}};
        const int32_t deep = g.layer(op::kConv, 0, -1, {1, 4, 4, 32});
        const int32_t spread = g.layer(op::kDepthToSpace, deep, -1, big);
        g.layers.back().fields[field::kBlockSize] = 2;
        const int32_t r = g.layer(op::kRelu, spread, -1, big);
        const int32_t out = g.layer(op::kConv, r, -1, big, 3);
        cases.push_back({"depth to space between convolutions", g, out, -1});
    }
    return cases;
}

TEST(TensorPlan, GraphsShareFloatsSafely) {
    for (const GraphCase& c : graphCases()) {
        const Graph& g = c.graph;
        const NetModel model{g.tensors.data(),
                             static_cast<int32_t>(g.tensors.size()),
                             g.layers.data(),
                             static_cast<int32_t>(g.layers.size()),
                             nullptr,
                             0,
                             0,
                             c.output,
                             c.secondOutput,
                             c.secondOutput < 0 ? 1 : 2};
        for (fx::NetInput input : {fx::NetInput::Pinned, fx::NetInput::Scratch}) {
            const Planned p = planOf(model, input);
            const char* where = input == fx::NetInput::Scratch ? ", input in the scratch" : "";
            EXPECT_EQ(overlapInFloats(p), "") << c.name << where;
            EXPECT_EQ(readFault(p), "") << c.name << where;
        }
    }
}

} // namespace
