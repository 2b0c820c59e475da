// The stage shots' reference masks and what a matte is measured by against them.
#pragma once

#include "tests/support/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

// A person's region chosen by eye: pixels of the case's picture, y down, centred on the hips as the
// landmark network expects.
struct ReferenceRegion {
    float centreX, centreY, side;
};

// The share of `reference` (person where >= 0.5) that the matte covers.
double coverage(const Picture& matte, const std::vector<float>& reference);

// The share of the matte that lies on one of the people; 0 for an empty matte.
double matteOnPeople(const Picture& matte, const std::vector<std::vector<float>>& references);

Picture cropRows(const Picture& picture, int32_t top, int32_t height);

// Each region's reference mask, the full body landmark network's run by qorfx-net; the picture with
// them in red is written to `scratch`-reference.png, to look at. An empty list when a run failed.
std::vector<std::vector<float>> referencesOf(const std::vector<ReferenceRegion>& regions, const Picture& picture,
                                             const std::string& scratch);

} // namespace qorfx::test
