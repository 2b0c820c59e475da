#include "tests/effects/datamosh/GlNames.h"

#include <gtest/gtest.h>

namespace qorfx::test {

namespace {

struct KindProbe {
    GlKind kind;
    GLboolean(GLAPIENTRY* isName)(GLuint);
};

} // namespace

const char* kindName(GlKind kind) {
    switch (kind) {
    case GlKind::Texture:
        return "texture";
    case GlKind::Framebuffer:
        return "framebuffer";
    case GlKind::Renderbuffer:
        return "renderbuffer";
    case GlKind::Program:
        return "program";
    case GlKind::Shader:
        return "shader";
    case GlKind::VertexArray:
        return "vertex array";
    case GlKind::Buffer:
        return "buffer";
    case GlKind::Sampler:
        return "sampler";
    case GlKind::Query:
        return "query";
    }
    return "?";
}

GlNames liveGlNames() {
    // GLEW's entry points are variables, read after the context is made.
    const KindProbe probes[] = {
        {GlKind::Texture, glIsTexture},
        {GlKind::Framebuffer, glIsFramebuffer},
        {GlKind::Renderbuffer, glIsRenderbuffer},
        {GlKind::Program, glIsProgram},
        {GlKind::Shader, glIsShader},
        {GlKind::VertexArray, glIsVertexArray},
        {GlKind::Buffer, glIsBuffer},
        {GlKind::Sampler, glIsSampler},
        {GlKind::Query, glIsQuery},
    };
    GlNames names;
    for (const KindProbe& probe : probes) {
        for (GLuint name = 1; name <= kScannedNames; ++name) {
            if (probe.isName(name) == GL_TRUE) {
                names.emplace(probe.kind, name);
            }
        }
    }
    for (const GlName& name : names) {
        EXPECT_LT(name.second, kScannedNames / 2)
            << kindName(name.first) << " names come close to the end of the scan: widen it";
    }
    return names;
}

size_t countOf(const GlNames& names, GlKind kind) {
    size_t n = 0;
    for (const GlName& name : names) {
        n += name.first == kind ? 1 : 0;
    }
    return n;
}

std::string namesMissingFrom(const GlNames& a, const GlNames& b) {
    std::string out;
    for (const GlName& name : a) {
        if (b.count(name) == 0) {
            out += (out.empty() ? "" : ", ") + std::string(kindName(name.first)) + " " +
                   std::to_string(name.second);
        }
    }
    return out;
}

bool driverReusesNames() {
    GLuint first = 0;
    GLuint second = 0;
    glGenTextures(1, &first);
    glBindTexture(GL_TEXTURE_2D, first);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &first);
    glGenTextures(1, &second);
    glDeleteTextures(1, &second);
    bool reused = first == second;

    glGenFramebuffers(1, &first);
    glDeleteFramebuffers(1, &first);
    glGenFramebuffers(1, &second);
    glDeleteFramebuffers(1, &second);
    reused = reused || first == second;

    first = glCreateProgram();
    glDeleteProgram(first);
    second = glCreateProgram();
    glDeleteProgram(second);
    return reused || first == second;
}

} // namespace qorfx::test
