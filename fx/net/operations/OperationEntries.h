#pragma once

#include "fx/net/Operation.h"

// The entries of the operation table (operation()), each defined beside its check and run.
namespace fx::operations {

extern const Operation kConv;
extern const Operation kDepthwiseConv;
extern const Operation kTransposedConv;
extern const Operation kAveragePool;
extern const Operation kMaxPool;

extern const Operation kHardSwish;
extern const Operation kRelu;
extern const Operation kRelu6;
extern const Operation kSigmoid;
extern const Operation kAdd;
extern const Operation kMultiply;

extern const Operation kGlobalAveragePool;
extern const Operation kResize;
extern const Operation kPad;
extern const Operation kCopy;
extern const Operation kConcatenate;
extern const Operation kDepthToSpace;

// Fields 4 to 11 as the window operations read them; the names of any other operation's
// parameters where it has none of its own.
extern const char* const kWindowParameters[8];

} // namespace fx::operations
