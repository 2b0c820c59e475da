#include "fx/net/PadAbsorption.h"

#include "fx/net/Net.h"
#include "fx/net/Operation.h"

#include <algorithm>

namespace fx {
namespace {

// Below op::kConv: run() skips it.
constexpr int32_t kSkipped = 0;

bool padsOnlyHeightAndWidth(const int32_t* f) {
    return f[field::kChannelsBefore] == 0 && f[field::kChannelsAfter] == 0;
}

bool convolutionWithoutBorder(const int32_t* f) {
    return (f[field::kOp] == op::kConv || f[field::kOp] == op::kDepthwiseConv) && f[field::kPadding] != 0;
}

} // namespace

void absorbZeroPads(std::vector<NetLayer>& layers, const std::vector<TensorShape>& shapes,
                    const std::vector<int32_t>& keptTensors) {
    std::vector<int32_t> readers(shapes.size(), 0);
    for (const NetLayer& layer : layers) {
        const int32_t* f = layer.record.fields;
        if (!op::isOperation(f[field::kOp])) {
            continue;
        }
        ++readers[static_cast<size_t>(f[field::kInput])];
        if (operation(f[field::kOp]).readsTwo) {
            ++readers[static_cast<size_t>(f[field::kInput2])];
        }
    }
    for (size_t i = 0; i + 1 < layers.size(); ++i) {
        int32_t* pad = layers[i].record.fields;
        int32_t* conv = layers[i + 1].record.fields;
        const int32_t padded = pad[field::kOutput];
        const bool kept = std::find(keptTensors.begin(), keptTensors.end(), padded) != keptTensors.end();
        if (pad[field::kOp] != op::kPad || !padsOnlyHeightAndWidth(pad) || kept ||
            readers[static_cast<size_t>(padded)] != 1 || !convolutionWithoutBorder(conv) ||
            conv[field::kInput] != padded) {
            continue;
        }
        layers[i + 1].borderTop = pad[field::kPadTop];
        layers[i + 1].borderLeft = pad[field::kPadLeft];
        conv[field::kInput] = pad[field::kInput];
        pad[field::kOp] = kSkipped;
    }
}

} // namespace fx
