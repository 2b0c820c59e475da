#pragma once

#include "fx/net/NetModel.h"

#include <optional>
#include <string>

namespace fx {

// The first rule of the model format that a model breaks, as text naming the tensor or layer and
// the field ("layer 4 (convolution): kernel height (field 10) is 0, must be at least 1").
// negativeSize marks a tensor dimension or a weighted layer's kernel size below zero.
struct ModelFault {
    std::string text;
    bool negativeSize = false;
};

// Checks every table of model against the format's rules before anything is planned or allocated:
// tensor numbers, shapes, kernel sizes, strides, channel counts, weight and bias ranges, and which
// layers may write a tensor they read. Records of codes that are not operations are not looked at;
// nor is field 2 of single-input layers.
std::optional<ModelFault> findModelFault(const NetModel& model);

// Net::load's gate: true for a model without fault. Otherwise the fault goes to the log unless it
// is one of the last 16 reported (a caller retrying each frame does not flood it); a negative size
// throws std::length_error, as its allocation would; any other fault returns false.
bool acceptModel(const NetModel& model);

} // namespace fx
