#pragma once

#include "fx/net/NetModel.h"

namespace fx {

// The embedded networks. Their tables are generated at build time by tools/qorfx-netconv: the
// segmentation, face and pose models from pinned MediaPipe packages, the depth model with synthetic
// weights.
extern const NetModel SegmentationSquareModel; // 1x256x256x3 RGB 0..1 -> 1x256x256x1 person probability
extern const NetModel SegmentationWideModel;   // 1x144x256x3 RGB 0..1 -> 1x144x256x1 person probability
extern const NetModel FaceModel;               // 1x128x128x3 RGB -1..1 -> 896x16 regressors, 896 scores
extern const NetModel DepthModel;              // 1x224x224x3 RGB 0..1 -> 1x224x224x1 depth
// 1x224x224x3 RGB -1..1 -> 2254x12 regressors (box, four keypoints), 2254 scores
extern const NetModel PoseDetectorModel;
// 1x256x256x3 RGB 0..1 -> 1x256x256x1 person logits; 39x5 landmark values then the presence logit
extern const NetModel PoseLandmarkLiteModel;
extern const NetModel PoseLandmarkFullModel; // as the lite one, larger and more exact
// 1x224x224x3 RGB 0..255 -> 1x56x56x90 heads: centre (1), keypoint heatmaps (17), keypoint
// regression from the centre (17 y, x), keypoint offsets (17 y, x), box offset (y, x), box size (h, w)
extern const NetModel MultiPoseModel;

} // namespace fx
