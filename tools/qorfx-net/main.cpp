// qorfx-net: runs an embedded network on a PNG picture or a raw float32 tensor and writes what it
// sees.
#include "fx/net/Net.h"
#include "fx/subject/MultiPoseDecoding.h"
#include "tools/host-tool/command-line/ToolMain.h"
#include "tools/qorfx-net/FaceBox.h"
#include "tools/qorfx-net/ImageTensor.h"
#include "tools/qorfx-net/ModelChoice.h"
#include "tools/qorfx-net/NetCommandLine.h"
#include "tools/qorfx-net/Pictures.h"
#include "tools/qorfx-net/RgbImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qorfx;
using namespace qorfx::net;

using hosttool::ExitCode;

// Says `error` and returns `code`.
ExitCode failed(hosttool::Console& console, ExitCode code, const std::string& error) {
    console.error(error);
    return code;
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

ExitCode printMemory(hosttool::Console& console, const ModelChoice& choice) {
    fx::Net net;
    hosttool::Failure failure;
    if (!loadModel(choice, net, failure)) {
        return failed(console, failure.code, failure.message);
    }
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
    return ExitCode::Ok;
}

ExitCode printKernels() {
    const char* separator = "";
    for (fx::NetIsa isa : {fx::NetIsa::Scalar, fx::NetIsa::Sse2, fx::NetIsa::Avx2, fx::NetIsa::Avx512}) {
        if (fx::cpuRuns(isa)) {
            std::printf("%s%s", separator, fx::netIsaName(isa));
            separator = " ";
        }
    }
    std::printf("\n");
    return ExitCode::Ok;
}

// The model's input from --image (kept in `photo` for --picture) or --tensor.
ExitCode readInput(hosttool::Console& console, const NetOptions& options, fx::Net& net, RgbImage& photo) {
    const fx::NetModel& model = *options.model->model;
    const fx::TensorShape in = model.tensors[model.input];
    std::string error;
    if (!options.image.empty()) {
        if (!readPng(options.image, photo, error)) {
            return failed(console, ExitCode::Input, error);
        }
        imageToTensor(photo, in.w, in.h, options.model->inputLow, options.model->inputHigh, net.inputData());
    } else if (!readFloats(options.tensor, net.inputData(), static_cast<size_t>(in.count()), error)) {
        return failed(console, ExitCode::Input, error);
    }
    return ExitCode::Ok;
}

// What --picture shows of the outputs (`result`: the first output, then the second).
RgbImage outputPicture(const ModelChoice& choice, const fx::Net& net, const std::vector<float>& result,
                       const RgbImage& photo) {
    const fx::TensorShape out = choice.model->tensors[choice.model->output];
    if (choice.kind == ModelKind::Segmentation) {
        return maskOverPhoto(photo, net.outputData(), out.w, out.h);
    }
    if (choice.kind == ModelKind::PoseLandmarks) {
        std::vector<float> person(result.begin(), result.begin() + out.count());
        for (float& v : person) {
            v = 1.0f / (1.0f + std::exp(-v)); // the network gives logits
        }
        return maskOverPhoto(photo, person.data(), out.w, out.h);
    }
    if (choice.kind == ModelKind::Face) {
        return boxOverPhoto(photo, bestFace(net.outputData(), net.secondOutputData()));
    }
    return mapAsGrey(net.outputData(), out.w, out.h);
}

// The people the multi-person pose network finds, as the analyser decodes them: input units, x right,
// y down.
void printPeople(const float* heads) {
    std::vector<fx::MultiPosePerson> people;
    fx::decodeMultiPose(heads, people);
    for (size_t i = 0; i < people.size(); ++i) {
        const fx::MultiPosePerson& p = people[i];
        std::printf("person %zu: score %.6f, box %.6f %.6f %.6f %.6f, keypoints", i, p.score, p.box[0], p.box[1],
                    p.box[2], p.box[3]);
        for (const auto& k : p.keypoints) {
            std::printf(" %.6f %.6f %.6f", k[0], k[1], k[2]);
        }
        std::printf("\n");
    }
}

ExitCode run(hosttool::Console& console, const NetOptions& options) {
    if (options.kernels) {
        return printKernels();
    }
    const ModelChoice& choice = *options.model;
    if (options.memory) {
        return printMemory(console, choice);
    }
    fx::Net net;
    hosttool::Failure failure;
    if (!loadModel(choice, net, failure)) {
        return failed(console, failure.code, failure.message);
    }
    RgbImage photo;
    if (const ExitCode read = readInput(console, options, net, photo); read != ExitCode::Ok) {
        return read;
    }
    net.run();
    const fx::NetModel& model = *choice.model;
    const fx::TensorShape out = model.tensors[model.output];
    std::vector<float> result(net.outputData(), net.outputData() + out.count());
    if (model.outputCount == 2) {
        const fx::TensorShape second = model.tensors[model.secondOutput];
        result.insert(result.end(), net.secondOutputData(), net.secondOutputData() + second.count());
    }
    if (choice.kind == ModelKind::Face) {
        const FaceBox box = bestFace(net.outputData(), net.secondOutputData());
        std::printf("best face: anchor %d, score %.4f, centre (%.4f, %.4f), size %.4f x %.4f\n", box.anchor,
                    box.score, box.centerX, box.centerY, box.width, box.height);
    }
    if (choice.kind == ModelKind::MultiPose) {
        printPeople(net.outputData());
    }
    std::string error;
    if (!writeFloats(options.out, result, error) ||
        (!options.picture.empty() &&
         !writePng(options.picture, outputPicture(choice, net, result, photo), error))) {
        return failed(console, ExitCode::Output, error);
    }
    if (options.runs > 0) {
        std::printf("%s: median %.3f ms per run over %d runs (%s kernels)\n", choice.name,
                    medianMilliseconds(net, options.runs), options.runs, fx::netIsaName(fx::chosenNetIsa()));
    }
    return ExitCode::Ok;
}

} // namespace

int main(int argc, char** argv) {
    return qorfx::hosttool::toolMain("qorfx-net", [&] {
        qorfx::hosttool::Console console("qorfx-net");
        NetOptions options;
        ExitCode code = ExitCode::Ok;
        if (!startUp(console, argc, argv, options, code)) {
            return code;
        }
        return qorfx::hosttool::finishOutput(console, run(console, options));
    });
}
