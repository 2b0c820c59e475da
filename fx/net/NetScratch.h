#pragma once

#include "fx/net/AlignedFloats.h"

#include <cstdint>

namespace fx {

// Floats for the tensors that live only during a run (see TensorPlan). Nets that run one after
// another on one thread may share one: it holds as many floats as the largest of them asked for.
// Between runs nothing in it is kept, and under AddressSanitizer it is poisoned, so a read of a
// net's tensors after its run is caught. Not for two threads.
class NetScratch {
  public:
    NetScratch() = default;
    NetScratch(const NetScratch&) = delete;
    NetScratch& operator=(const NetScratch&) = delete;
    ~NetScratch();

    // Grows to at least count floats. The contents are lost; on an allocation failure (which
    // throws) the old floats stay.
    void reserve(int64_t count);

    // The floats for one run of a net that asked for count of them, and back after it.
    float* lend(int64_t count);
    void takeBack();

  private:
    UnsetAlignedFloats floats;
    int64_t count = 0;
};

} // namespace fx
