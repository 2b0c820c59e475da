// How the measurements effects read (the presented record) follow the worker's results: the first
// result is taken whole, later ones are approached a little on every rendered frame.
#pragma once

#include "fx/effect/SubjectInfo.h"

namespace fx {

struct EasingRates {
    float position; // box, head and face: settles within about a quarter of a second
    float luma;     // luma ranges: about a second
};

// Both 0 when dt < 0.
EasingRates subjectEasingRates(double deltaTime);

// A result taken over from the worker. Without an earlier result the record is copied whole;
// otherwise only the flags and scalars jump, and positions and luma ranges are left to easing.
void takeOverSubjectResult(SubjectInfo& presented, const SubjectInfo& result, bool hadResult);

// One frame of easing of `presented` toward `target`.
void easeSubject(SubjectInfo& presented, const SubjectInfo& target, double deltaTime);

} // namespace fx
