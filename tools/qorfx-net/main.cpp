// qorfx-net: runs an embedded network on a PNG picture or a raw float32 tensor and writes what it
// sees. Exit codes: 0 done, 1 a file or run failed, 2 bad usage.
#include "fx/net/Net.h"
#include "tools/qorfx-net/FaceBox.h"
#include "tools/qorfx-net/ImageTensor.h"
#include "tools/qorfx-net/ModelChoice.h"
#include "tools/qorfx-net/Pictures.h"
#include "tools/qorfx-net/RgbImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace qorfx::net;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Option {
    const char* name;
    const char* value; // nullptr for a flag
    const char* help;
};

const Option options[] = {
    {"--model", "NAME", "square|wide|face|depth|pose|body-lite|body-full"},
    {"--image", "IN.png", "input picture, stretched to the model's input and normalised"},
    {"--tensor", "IN.f32", "input tensor, raw little-endian float32 in the model's NHWC layout"},
    {"--out", "OUT.f32", "output tensor as raw float32 (face: 896x16 regressors, then 896 scores)"},
    {"--picture", "OUT.png", "with --image: the mask over the photo, the best face box, or the depth map"},
    {"--time", "N", "run N times and print the median milliseconds per run"},
    {"--memory", nullptr,
     "print the tensors' planned floats (pinned and scratch) beside the sum of all tensors, and stop"},
    {"--kernels", nullptr,
     "print the kernel paths this CPU runs, narrowest first, and stop (QORFX_NET_ISA picks one)"},
    {"--help", nullptr, "this text"},
};

void printUsage(FILE* to) {
    std::fprintf(to,
                 "usage: qorfx-net --model %s (--image IN.png | --tensor IN.f32) --out OUT.f32 "
                 "[--picture OUT.png] [--time N]\n"
                 "       qorfx-net --model %s --memory\n"
                 "       qorfx-net --kernels\n",
                 modelNames(), modelNames());
    for (const Option& o : options) {
        std::fprintf(to, "  %-10s %-8s %s\n", o.name, o.value ? o.value : "", o.help);
    }
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "qorfx-net: %s\n", message.c_str());
    printUsage(stderr);
    return kExitUsage;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "qorfx-net: %s\n", message.c_str());
    return kExitFailure;
}

bool readFloats(const std::string& path, float* data, size_t count, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    const size_t got = std::fread(data, sizeof(float), count, f);
    const bool extra = std::fgetc(f) != EOF;
    std::fclose(f);
    if (got != count || extra) {
        error = "'" + path + "' does not hold exactly " + std::to_string(count) + " float32 values";
        return false;
    }
    return true;
}

bool writeFloats(const std::string& path, const std::vector<float>& data, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(data.data(), sizeof(float), data.size(), f) == data.size();
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

double medianMilliseconds(fx::Net& net, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        net.run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
}

int printMemory(const ModelChoice& choice) {
    fx::Net net;
    net.load(*choice.model);
    int64_t all = 0;
    for (int32_t t = 0; t < choice.model->tensorCount; ++t) {
        all += choice.model->tensors[t].count();
    }
    const fx::TensorPlan& plan = net.tensorPlan();
    const auto bytes = [](int64_t floats) { return static_cast<long long>(floats * int64_t{sizeof(float)}); };
    const long long planned = bytes(plan.pinnedCount + plan.scratchCount);
    const long long sum = bytes(all);
    std::printf("%s: tensors and widened weights %lld bytes planned (%lld pinned, %lld scratch), %lld bytes "
                "for all tensors (%.1f%%)\n",
                choice.name, planned, bytes(plan.pinnedCount), bytes(plan.scratchCount), sum,
                sum > 0 ? 100.0 * static_cast<double>(planned) / static_cast<double>(sum) : 0.0);
    return 0;
}

int printKernels() {
    const char* separator = "";
    for (fx::NetIsa isa : {fx::NetIsa::Scalar, fx::NetIsa::Sse2, fx::NetIsa::Avx2, fx::NetIsa::Avx512}) {
        if (fx::cpuRuns(isa)) {
            std::printf("%s%s", separator, fx::netIsaName(isa));
            separator = " ";
        }
    }
    std::printf("\n");
    return 0;
}

int run(const std::map<std::string, std::string>& args) {
    if (args.count("--kernels")) {
        return printKernels();
    }
    const auto arg = [&](const char* name) {
        const auto it = args.find(name);
        return it == args.end() ? std::string() : it->second;
    };
    const ModelChoice* choice = findModel(arg("--model"));
    if (!choice) {
        return usageError(args.count("--model") ? "unknown model '" + arg("--model") + "'"
                                                : "--model is required");
    }
    if (args.count("--memory")) {
        return printMemory(*choice);
    }
    if (args.count("--image") == args.count("--tensor")) {
        return usageError("give exactly one of --image and --tensor");
    }
    if (!args.count("--out")) {
        return usageError("--out is required");
    }
    if (args.count("--picture") && !args.count("--image")) {
        return usageError("--picture needs --image");
    }
    int runs = 0;
    if (args.count("--time")) {
        runs = std::atoi(arg("--time").c_str());
        if (runs < 1) {
            return usageError("--time needs a positive count, not '" + arg("--time") + "'");
        }
    }

    const fx::NetModel& model = *choice->model;
    const fx::TensorShape in = model.tensors[model.input];
    fx::Net net;
    net.load(model);
    std::string error;
    RgbImage photo;
    if (args.count("--image")) {
        if (!readPng(arg("--image"), photo, error)) {
            return failure(error);
        }
        imageToTensor(photo, in.w, in.h, choice->inputLow, choice->inputHigh, net.inputData());
    } else if (!readFloats(arg("--tensor"), net.inputData(), static_cast<size_t>(in.count()), error)) {
        return failure(error);
    }

    net.run();
    const fx::TensorShape out = model.tensors[model.output];
    std::vector<float> result(net.outputData(), net.outputData() + out.count());
    if (model.outputCount == 2) {
        const fx::TensorShape second = model.tensors[model.secondOutput];
        result.insert(result.end(), net.secondOutputData(), net.secondOutputData() + second.count());
    }
    if (choice->kind == ModelKind::Face) {
        const FaceBox box = bestFace(net.outputData(), net.secondOutputData());
        std::printf("best face: anchor %d, score %.4f, centre (%.4f, %.4f), size %.4f x %.4f\n", box.anchor,
                    box.score, box.centerX, box.centerY, box.width, box.height);
    }
    if (!writeFloats(arg("--out"), result, error)) {
        return failure(error);
    }
    if (args.count("--picture")) {
        RgbImage picture;
        if (choice->kind == ModelKind::Segmentation) {
            picture = maskOverPhoto(photo, net.outputData(), out.w, out.h);
        } else if (choice->kind == ModelKind::PoseLandmarks) {
            std::vector<float> person(result.begin(), result.begin() + out.count());
            for (float& v : person) {
                v = 1.0f / (1.0f + std::exp(-v)); // the network gives logits
            }
            picture = maskOverPhoto(photo, person.data(), out.w, out.h);
        } else if (choice->kind == ModelKind::Face) {
            picture = boxOverPhoto(photo, bestFace(net.outputData(), net.secondOutputData()));
        } else {
            picture = mapAsGrey(net.outputData(), out.w, out.h);
        }
        if (!writePng(arg("--picture"), picture, error)) {
            return failure(error);
        }
    }
    if (runs > 0) {
        std::printf("%s: median %.3f ms per run over %d runs (%s kernels)\n", choice->name,
                    medianMilliseconds(net, runs), runs, fx::netIsaName(fx::chosenNetIsa()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (name == o.name) {
                option = &o;
            }
        }
        if (!option) {
            return usageError("unknown option '" + name + "'");
        }
        if (name == "--help") {
            printUsage(stdout);
            return 0;
        }
        if (!option->value) {
            args[name] = "";
            continue;
        }
        if (i + 1 >= argc) {
            return usageError(name + " needs a value");
        }
        args[name] = argv[++i];
    }
    return run(args);
}
