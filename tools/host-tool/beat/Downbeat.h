// The beat's place and the bar's start, from where the music's weight is: a tracker's grid has the
// tempo right but may sit on the off-beats where hats are louder or denser than the kick. The grid
// is moved onto the kicks (the low band's rises; the whole sound's where there is no low band) and
// fitted to them; the bars start where the kick comes in, carried back over an intro without it,
// one beat earlier when the claps or snares (the middle band) fall on the even beats from there, as
// the backbeat does on 2 and 4.
#pragma once

#include "tools/host-tool/beat/BeatGrid.h"
#include "tools/host-tool/beat/BeatWeight.h"

#include <vector>

namespace qorfx::hosttool {

// `hops`: BeatWeight's, the first at `origin` seconds. `firstOnset`: where the music starts (-1:
// unknown). Moves `grid` (a fitted one) onto the kicks, its first beat the earliest at the music's
// start and `barOffset` the beats from it to the first downbeat. False, leaving `grid` as it was,
// when there are too few rises to tell.
bool placeDownbeat(const std::vector<WeightHop>& hops, double origin, double firstOnset, BeatGrid& grid);

} // namespace qorfx::hosttool
