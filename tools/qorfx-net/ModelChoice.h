#pragma once

#include "fx/net/Net.h"
#include "fx/net/NetModel.h"
#include "tools/host-tool/command-line/Failure.h"

#include <string>

namespace qorfx::net {

enum class ModelKind { Segmentation, Face, Depth, PoseDetector, PoseLandmarks, MultiPose };

struct ModelChoice {
    const char* name;
    const fx::NetModel* model;
    ModelKind kind;
    float inputLow; // byte 0 maps to inputLow, byte 255 to inputHigh
    float inputHigh;
};

// nullptr for an unknown name.
const ModelChoice* findModel(const std::string& name);
const char* modelNames();

// Loads the chosen model into `net`; false for a model with a fault, with "cannot load model
// 'NAME': " and the fault, and ExitCode::Plugin.
bool loadModel(const ModelChoice& choice, fx::Net& net, hosttool::Failure& failure);

} // namespace qorfx::net
