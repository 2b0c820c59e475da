// What a long run must not pile up, measured from outside the plug-in: resident memory, threads of
// the process, and GL objects alive in the current context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qorfx::host {

size_t residentBytes();

// Where the resident pages lie: the C library's main heap, other anonymous mappings (thread
// stacks, other arenas, the driver's own mappings and JIT code), the pages of the files named in
// `ours` (the modules under test: their code and the network models they carry) and those of
// other files (the system's libraries: shared, clean, and faulted in ahead by the system as it
// sees fit).
struct ResidentSplit {
    size_t heap = 0;
    size_t anonymous = 0;
    size_t ours = 0;
    size_t otherFiles = 0;
};
ResidentSplit residentSplit(const std::vector<std::string>& ours = {});
size_t threadCount();

// Every live GL object as (kind, name), found by asking glIs* about every name up to the highest
// one the driver has handed out. Buffers, vertex arrays and queries count once they were bound.
using GlObjects = std::set<std::pair<int, uint32_t>>;
GlObjects liveGlObjects();
// "texture 57, framebuffer 12" for what is in `a` and not in `b`, at most `limit` of them.
std::string objectsMissingFrom(const GlObjects& a, const GlObjects& b, size_t limit = 12);

} // namespace qorfx::host
