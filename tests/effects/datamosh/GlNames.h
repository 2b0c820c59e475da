// The GL objects alive in the current context, found by asking glIs* about every name of a range,
// so that a test sees what a plug-in made without any help from it.
#pragma once

#include "fx/gl/Gl.h"

#include <cstddef>
#include <set>
#include <string>
#include <utility>

namespace qorfx::test {

enum class GlKind {
    Texture,
    Framebuffer,
    Renderbuffer,
    Program,
    Shader,
    VertexArray,
    Buffer,
    Sampler,
    Query
};

const char* kindName(GlKind kind);

using GlName = std::pair<GlKind, GLuint>;
using GlNames = std::set<GlName>;

// Far above any name a test binary reaches: this driver counts names up and does not reuse them.
constexpr GLuint kScannedNames = 1u << 16;

// Every live object with a name in 1..kScannedNames; fails the test when names reach half of it.
// Vertex arrays, buffers and queries count only once they have been bound, as glIs* reports them.
GlNames liveGlNames();

size_t countOf(const GlNames& names, GlKind kind);

// "texture 57, framebuffer 12" for what is in `a` and not in `b`; "" when nothing is.
std::string namesMissingFrom(const GlNames& a, const GlNames& b);

// Whether a deleted texture, framebuffer or program name comes back from the next glGen/glCreate.
// Tests that prove "nothing was rebuilt" by unchanged names need this to be false.
bool driverReusesNames();

} // namespace qorfx::test
