// The lights a stage camera sees a venue in, made from a daylight picture: dimmed with sensor
// noise, a magenta wash, a deep blue wash, stage haze and a bright LED wall behind a dark performer.
#pragma once

#include "tests/support/Picture.h"

#include <string>
#include <vector>

namespace qorfx::test {

enum class VenueLight { Daylight, Dim, Magenta, Blue, Haze, Backlight };

const char* venueLightName(VenueLight light);

// The picture (top row first) under `light`. `people` is each person's probability per pixel: the
// backlight darkens them and lights what lies behind them; the other lights ignore it.
Picture underVenueLight(const Picture& picture, VenueLight light,
                        const std::vector<std::vector<float>>& people);

} // namespace qorfx::test
