// The body mosh's main pass: the datamosh picture where the area weight says, the live picture
// elsewhere, or one of the analyser's views.
#pragma once

namespace fx {

const char* bodyMoshEffectBody();

} // namespace fx
