// Network models read from the input: tensor shapes, layer records, output numbers and binary16
// weights. A model is either refused at load (false, or std::length_error for a negative size) or
// runs on every kernel path the CPU has with the scalar reference's outputs, bit for bit (any NaN
// matching any NaN). Nothing may read or write out of bounds on the way.
#include "fx/net/ModelValidation.h"
#include "fx/net/Net.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Larger models are only checked, not loaded: the run must stay fast and small.
constexpr int64_t kMaxRunFloats = int64_t{1} << 20;
constexpr double kMaxRunWork = 1 << 24;

[[noreturn]] void violation(const std::string& what) {
    std::fprintf(stderr, "network model: %s\n", what.c_str());
    std::abort();
}

// Mostly the small values real models hold, sometimes any.
int32_t value(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeIntegral<int32_t>();
    case 1:
        return in.ConsumeIntegralInRange(-2, 300);
    default:
        return in.ConsumeIntegralInRange(-1, 9);
    }
}

struct FuzzModel {
    std::vector<fx::TensorShape> tensors;
    std::vector<fx::LayerRecord> layers;
    std::vector<uint16_t> weights;
    fx::NetModel model{};
};

FuzzModel readModel(FuzzedDataProvider& in) {
    FuzzModel m;
    m.tensors.resize(in.ConsumeIntegralInRange<size_t>(0, 8));
    for (fx::TensorShape& s : m.tensors) {
        s.n = in.ConsumeIntegralInRange(0, 15) == 0 ? value(in) : 1;
        s.h = value(in);
        s.w = value(in);
        s.c = value(in);
    }
    m.layers.resize(in.ConsumeIntegralInRange<size_t>(0, 8));
    for (fx::LayerRecord& r : m.layers) {
        // Every operation and 0, a code that is none. A wider range would read the seeds' layers as
        // other operations.
        r.fields[fx::field::kOp] = in.ConsumeIntegralInRange(0, fx::op::kDepthToSpace);
        for (int k = 1; k < 12; ++k) {
            r.fields[k] = value(in);
        }
    }
    // Finite weights of both signs between about 1/64 and 4, so that paths differ only where they
    // compute differently; pruned models have three in four of them +0, so layers keep them sparse.
    m.weights.resize(in.ConsumeIntegralInRange<size_t>(0, 2048));
    uint32_t seed = in.ConsumeIntegral<uint32_t>();
    const bool pruned = in.ConsumeBool();
    for (uint16_t& w : m.weights) {
        seed = seed * 1664525u + 1013904223u;
        w = static_cast<uint16_t>((seed >> 31) << 15 | (9 + (seed >> 16) % 8) << 10 | (seed >> 4) % 1024);
        if (pruned && (seed >> 8) % 4 != 0) {
            w = 0;
        }
    }
    const int32_t outputCount = in.ConsumeBool() ? 1 : value(in);
    m.model = {m.tensors.data(),
               static_cast<int32_t>(m.tensors.size()),
               m.layers.data(),
               static_cast<int32_t>(m.layers.size()),
               m.weights.data(),
               static_cast<int32_t>(m.weights.size()),
               in.ConsumeBool() ? 0 : value(in),
               value(in),
               outputCount == 1 ? -1 : value(in),
               outputCount};
    return m;
}

// A bound on the multiply-adds of the windowed layers, so that the fuzzer's time goes to variety.
double work(const FuzzModel& m) {
    double total = 0;
    for (const fx::LayerRecord& r : m.layers) {
        const int32_t* f = r.fields;
        if (!fx::op::isOperation(f[fx::field::kOp])) {
            continue; // skipped when the network runs
        }
        const fx::TensorShape& out = m.tensors[static_cast<size_t>(f[fx::field::kOutput])];
        const fx::TensorShape& in = m.tensors[static_cast<size_t>(f[fx::field::kInput])];
        const double window =
            double(std::max(1, f[fx::field::kKernelH])) * std::max(1, f[fx::field::kKernelW]);
        total += double(out.count()) * window * in.c + double(in.count() + out.count());
    }
    return total;
}

struct Outputs {
    std::vector<float> first;
    std::vector<float> second;
};

Outputs run(const FuzzModel& m, fx::NetIsa isa) {
    fx::Net net;
    if (!net.useIsa(isa) || !net.load(m.model)) {
        violation(std::string("an accepted model does not load on ") + fx::netIsaName(isa));
    }
    const fx::TensorShape& in = m.tensors[static_cast<size_t>(m.model.input)];
    for (int64_t i = 0; i < in.count(); ++i) {
        net.inputData()[i] = static_cast<float>((i * 7919) % 401 - 200) / 64.0f;
    }
    net.run();
    const int32_t second = m.model.outputCount == 2 ? m.model.secondOutput : m.model.output;
    const int64_t first = m.tensors[static_cast<size_t>(m.model.output)].count();
    const int64_t secondCount = m.tensors[static_cast<size_t>(second)].count();
    return {{net.outputData(), net.outputData() + first},
            {net.secondOutputData(), net.secondOutputData() + secondCount}};
}

bool same(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const bool bothNan = std::isnan(a[i]) && std::isnan(b[i]);
        if (!bothNan && std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const FuzzModel m = readModel(in);
    const std::optional<fx::ModelFault> fault = fx::findModelFault(m.model);
    if (fault) {
        if (fault->text.empty()) {
            violation("a fault without text");
        }
        fx::Net net;
        try {
            if (net.load(m.model) || net.isLoaded()) {
                violation("a model with a fault loads: " + fault->text);
            }
        } catch (const std::length_error&) {
            if (!fault->negativeSize) {
                violation("length error for a fault that is not a negative size: " + fault->text);
            }
        }
        return 0;
    }
    int64_t floats = 0;
    for (const fx::TensorShape& s : m.tensors) {
        floats += s.count();
    }
    if (floats > kMaxRunFloats || work(m) > kMaxRunWork) {
        return 0;
    }
    const Outputs expected = run(m, fx::NetIsa::Scalar);
    for (fx::NetIsa isa : {fx::NetIsa::Sse2, fx::NetIsa::Avx2, fx::NetIsa::Avx512}) {
        if (!fx::cpuRuns(isa)) {
            continue;
        }
        const Outputs got = run(m, isa);
        if (!same(got.first, expected.first) || !same(got.second, expected.second)) {
            violation(std::string("the ") + fx::netIsaName(isa) + " path differs from the scalar reference");
        }
    }
    return 0;
}
