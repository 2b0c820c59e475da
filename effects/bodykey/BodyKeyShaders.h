// The body key's main pass: the person keyed out of the picture, the picture with the person cut
// out, the person as a glowing fill, or the matte.
#pragma once

namespace fx {

extern const char bodyKeyEffectSource[];

} // namespace fx
