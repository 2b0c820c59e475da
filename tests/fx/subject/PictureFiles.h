// What qorfx-net's runs of the networks see in the real pictures, to compare the analyser with.
#pragma once

#include "tests/support/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

// What the segmentation network sees in a picture file, run by qorfx-net (QORFX_NET_TOOL) with
// the model for that analysis size ("square" 256x256, "wide" 256x144): its output, top row first.
// Empty when the run fails. `scratch` is a file name for the tensor.
std::vector<float> networkMask(const std::string& picture, const char* model, int32_t width, int32_t height,
                               const std::string& scratch);

// What the full body landmark network sees of a person in an upright square region of the picture
// (centre and side in pixels, y down; black outside the picture), run by qorfx-net and placed
// back: the person's probability at every picture pixel, top row first, 0 outside the region.
// Empty when the run fails.
std::vector<float> bodyNetworkMask(const Picture& picture, float centreX, float centreY, float side,
                                   const std::string& scratch);

// The best face qorfx-net's face network finds in the whole picture, squeezed into its input as
// the analyser's whole-picture crop is: box x0, y0, x1, y1 in picture uv (y up) and its score.
// Score 0 when the run fails.
struct NetworkFace {
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float score = 0.0f;
};
NetworkFace networkFace(const std::string& picture, const std::string& scratch);

} // namespace qorfx::test
