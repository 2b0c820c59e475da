// Whether a host splits one clip's frames among several instances, as MLT does when it renders in
// parallel: one instance per thread, each seeing every few frames. Each instance notes the host's
// time of its frames; a frame of another instance of the same size whose time lies strictly
// between two of this one's means the frames are split. Instances that each see every frame (two
// filters in a row) never are.
#pragma once

#include <cstdint>

namespace frei0r {

// Process-wide; any thread. True when this instance's frames at `hostTime` are split with another's.
bool framesSplit(const void* instance, int32_t width, int32_t height, double previousHostTime, double hostTime);
// The instance is gone: its frames no longer count.
void forgetFrames(const void* instance);

} // namespace frei0r
