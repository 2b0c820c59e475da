// The body mosh's main pass: the datamosh picture where the area weight says, the live picture
// elsewhere, or the matte; and the program of its "Analysis" view, kept apart so the main pass stays
// as small as it was (a software GL compiles every branch into each fragment's code).
#pragma once

namespace fx {

const char* bodyMoshEffectBody();
extern const char bodyMoshAnalysisBody[];

} // namespace fx
