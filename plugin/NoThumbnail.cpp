// The thumbnail of a module without one: the host shows its own tile.
#include "plugin/ModuleThumbnail.h"

namespace fx {

const ffgl::Thumbnail moduleThumbnail = {0, 0, nullptr};

} // namespace fx
