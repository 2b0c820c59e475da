/*
 * Turns an operation code from a record into its Operation entry through a fixed table of
 * pointers. The entries are defined in other sources and only pointed to here, so adding an
 * operation means a new code, a new entry and a new row. All of this is constant data, and
 * operation() only reads it.
 */
#include "fx/net/operations/OperationEntries.h"

namespace fx {
namespace {

// Codes that are not operations read nothing and run nothing.
const Operation kNoOperation{"",      false,   false,  false, false, 0, operations::kWindowParameters,
                             nullptr, nullptr, nullptr};

// By operation code, 0 and codes past the last being no operation.
const Operation* const kByCode[] = {&kNoOperation,
                                    &operations::kConv,
                                    &operations::kDepthwiseConv,
                                    &operations::kHardSwish,
                                    &operations::kRelu,
                                    &operations::kRelu6,
                                    &operations::kSigmoid,
                                    &operations::kAdd,
                                    &operations::kMultiply,
                                    &operations::kGlobalAveragePool,
                                    &operations::kAveragePool,
                                    &operations::kMaxPool,
                                    &operations::kResize,
                                    &operations::kPad,
                                    &operations::kCopy,
                                    &operations::kConcatenate,
                                    &operations::kTransposedConv,
                                    &operations::kDepthToSpace};
// Compares the count only: swapped rows still compile, so each entry must stand at the index equal
// to its code.
static_assert(sizeof(kByCode) / sizeof(kByCode[0]) == op::kDepthToSpace + 1, "one entry per code");

} // namespace

// The code is tested before it indexes the table, so out of range codes get the empty entry, whose
// function pointers are null.
const Operation& operation(int32_t code) {
    return op::isOperation(code) ? *kByCode[code] : kNoOperation;
}

} // namespace fx
