#include "tools/qorfx-net/ModelChoice.h"

#include "fx/net/ModelValidation.h"
#include "fx/net/models/Models.h"

#include <exception>

namespace qorfx::net {
namespace {

const ModelChoice choices[] = {
    {"square", &fx::SegmentationSquareModel, ModelKind::Segmentation, 0.0f, 1.0f},
    {"wide", &fx::SegmentationWideModel, ModelKind::Segmentation, 0.0f, 1.0f},
    {"face", &fx::FaceModel, ModelKind::Face, -1.0f, 1.0f},
    {"depth", &fx::DepthModel, ModelKind::Depth, 0.0f, 1.0f},
    {"pose", &fx::PoseDetectorModel, ModelKind::PoseDetector, -1.0f, 1.0f},
    {"body-lite", &fx::PoseLandmarkLiteModel, ModelKind::PoseLandmarks, 0.0f, 1.0f},
    {"body-full", &fx::PoseLandmarkFullModel, ModelKind::PoseLandmarks, 0.0f, 1.0f},
    {"multipose", &fx::MultiPoseModel, ModelKind::MultiPose, 0.0f, 255.0f},
};

} // namespace

const ModelChoice* findModel(const std::string& name) {
    for (const ModelChoice& c : choices) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

const char* modelNames() {
    return "square|wide|face|depth|pose|body-lite|body-full|multipose";
}

bool loadModel(const ModelChoice& choice, fx::Net& net, hosttool::Failure& failure) {
    const std::string what = "cannot load model " + hosttool::inQuotes(choice.name) + ": ";
    try {
        if (net.load(*choice.model)) {
            return true;
        }
    } catch (const std::exception& e) {
        // A negative size throws, as its allocation would.
        return hosttool::fail(failure, hosttool::ExitCode::Plugin, what + e.what());
    }
    const std::optional<fx::ModelFault> fault = fx::findModelFault(*choice.model);
    return hosttool::fail(failure, hosttool::ExitCode::Plugin, what + (fault ? fault->text : "refused"));
}

} // namespace qorfx::net
