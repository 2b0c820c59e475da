#pragma once

#include "fx/net/ModelValidation.h"
#include "fx/net/NetModel.h"
#include "fx/net/Operation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fx {

// One layer checked against the model format: the rules common to every layer, then its
// operation's own (Operation::check). Only the first fault is kept, prefixed with the layer and
// its operation; the checks after it change nothing.
class LayerCheck {
  public:
    // Sides and channel counts the kernels' 32-bit index arithmetic holds with room to spare.
    static constexpr int64_t kMaxSide = int64_t{1} << 16;

    LayerCheck(const NetModel& model, int32_t layer, std::optional<ModelFault>& fault);

    void run();

    int32_t field(int k) const { return f[k]; }
    // The shape of the tensor a field names; only after run() found the tensor numbers good.
    const TensorShape& shape(int k) const { return model.tensors[f[k]]; }
    bool failed() const { return fault.has_value(); }

    void fail(const std::string& text, bool negativeSize = false);
    // Fails with the field's name, number and value, then the rule, unless holds.
    void require(bool holds, int k, const std::string& rule);
    std::string fieldText(int k) const;
    void requireSameChannels(const TensorShape& in, const TensorShape& out);

  private:
    const NetModel& model;
    const int32_t* f;
    const Operation& op;
    std::string where;
    std::optional<ModelFault>& fault;

    bool tensorNumber(int32_t t) const { return t >= 0 && t < model.tensorCount; }
    void checkWindowSizes();
    void checkWeights();
};

} // namespace fx
