#pragma once

#include "fx/net/NetModel.h"

namespace fx {

// The embedded networks. Their tables are generated at build time by tools/qorfx-netconv: the
// segmentation and face models from pinned MediaPipe packages, the depth model with synthetic weights.
extern const NetModel SegmentationSquareModel; // 1x256x256x3 RGB 0..1 -> 1x256x256x1 person probability
extern const NetModel SegmentationWideModel;   // 1x144x256x3 RGB 0..1 -> 1x144x256x1 person probability
extern const NetModel FaceModel;               // 1x128x128x3 RGB -1..1 -> 896x16 regressors, 896 scores
extern const NetModel DepthModel;              // 1x224x224x3 RGB 0..1 -> 1x224x224x1 depth

} // namespace fx
