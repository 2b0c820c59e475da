#include "fx/subject/SubjectAnalysis.h"

#include "fx/net/models/Models.h"
#include "fx/subject/SegmentationFrame.h"

#include <stdexcept>

namespace fx {

namespace {

Net& loadedNet(Net& net, const NetModel& model, const char* name) {
    if (!net.isLoaded() && !net.load(model)) {
        throw std::runtime_error(std::string("cannot load ") + name);
    }
    return net;
}

} // namespace

SubjectAnalysis::SubjectAnalysis() : anchors(makeFaceAnchors()) {}

SubjectInfo SubjectAnalysis::analyse(const AnalysisFrame& frame) {
    segment(frame);
    const float motion = steadyMask(frame);
    SubjectInfo info = measure(frame, motion);
    if (info.hasPerson && frame.hasFaceCrop) {
        findFace(frame, info);
    }
    makeMaskBytes(frame);
    return info;
}

void SubjectAnalysis::segment(const AnalysisFrame& frame) {
    // The wide network for 256x144, the square one for 256x256.
    Net& net = frame.height == 144
                   ? loadedNet(wideNet, SegmentationWideModel, "the wide segmentation model")
                   : loadedNet(squareNet, SegmentationSquareModel, "the square segmentation model");
    transparentPixels = packSegmentationInput(frame.pixels, frame.width, frame.height, net.inputData());
    input = net.inputData();
    net.run();
    output = net.outputData();
}

float SubjectAnalysis::steadyMask(const AnalysisFrame& frame) {
    const bool sameSize = maskWidth == frame.width && maskHeight == frame.height;
    const size_t n = static_cast<size_t>(frame.width) * frame.height;
    const float motion = blendIntoMask(output, n, mask, sameSize);
    // From here on the mask and its size describe this frame, even if a later step fails.
    maskWidth = frame.width;
    maskHeight = frame.height;
    return motion;
}

SubjectInfo SubjectAnalysis::measure(const AnalysisFrame& frame, float motion) {
    return measureSubject(input, mask.data(), frame.width, frame.height, transparentPixels, motion, scratch);
}

void SubjectAnalysis::findFace(const AnalysisFrame& frame, SubjectInfo& info) {
    Net& net = loadedNet(faceNet, FaceModel, "the face model");
    packFaceInput(frame.pixels + static_cast<size_t>(frame.width) * frame.height * 4, net.inputData());
    net.run();
    const FaceDetection face =
        decodeBestFace(net.outputData(), net.secondOutputData(), anchors, frame.faceRegion);
    info.hasFace = face.found;
    info.faceScore = face.score;
    for (int i = 0; i < 4; ++i) {
        info.face[i] = face.box[i];
    }
}

void SubjectAnalysis::makeMaskBytes(const AnalysisFrame& frame) {
    maskToBytes(mask, frame.width, frame.height, bytes);
}

} // namespace fx
