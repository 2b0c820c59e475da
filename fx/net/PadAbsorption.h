#pragma once

#include "fx/net/TensorShape.h"

#include <cstdint>
#include <vector>

namespace fx {

struct NetLayer;

// A zero pad in height and width whose only reader is the next layer, a convolution or depthwise
// convolution without a border of its own, is run as that convolution's border instead: taps
// outside the unpadded input count as the zeros the pad would have written. The padded tensor, the
// largest of its stage, is then never written or planned. The pad's record becomes a skipped code
// and the convolution reads the pad's input with borderTop/borderLeft set. Every kernel path runs
// the same layers, so the paths still agree bit for bit. Tensor numbers index shapes.
void absorbZeroPads(std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                    const std::vector<int32_t>& keptTensors);

} // namespace fx
