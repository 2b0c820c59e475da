#include "host/ProcessFigures.h"

#include <GL/glew.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qorfx::host {

namespace {

struct Kind {
    const char* name;
    GLboolean(GLAPIENTRY* isName)(GLuint);
};

// Read after the context exists: GLEW's entry points are variables.
std::vector<Kind> kinds() {
    return {{"texture", glIsTexture}, {"framebuffer", glIsFramebuffer}, {"renderbuffer", glIsRenderbuffer},
            {"program", glIsProgram}, {"shader", glIsShader},           {"vertex array", glIsVertexArray},
            {"buffer", glIsBuffer},   {"sampler", glIsSampler},         {"query", glIsQuery}};
}

// The driver counts names up; a fresh name of each kind bounds every name given out so far.
GLuint highestName() {
    GLuint names[6] = {};
    glGenTextures(1, &names[0]);
    glGenFramebuffers(1, &names[1]);
    glGenBuffers(1, &names[2]);
    glGenVertexArrays(1, &names[3]);
    glGenRenderbuffers(1, &names[4]);
    names[5] = glCreateProgram();
    glDeleteTextures(1, &names[0]);
    glDeleteFramebuffers(1, &names[1]);
    glDeleteBuffers(1, &names[2]);
    glDeleteVertexArrays(1, &names[3]);
    glDeleteRenderbuffers(1, &names[4]);
    glDeleteProgram(names[5]);
    return *std::max_element(std::begin(names), std::end(names)) + 64;
}

} // namespace

size_t residentBytes() {
    size_t total = 0;
    size_t resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %zu", &total, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

ResidentSplit residentSplit(const std::vector<std::string>& ours) {
    ResidentSplit split;
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr) {
        return split;
    }
    size_t* current = &split.anonymous;
    char line[4200];
    while (std::fgets(line, sizeof line, smaps) != nullptr) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char path[4097] = "";
        size_t kilobytes = 0;
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s %4096s", &start, &end, path) >= 2) {
            if (std::strcmp(path, "[heap]") == 0) {
                current = &split.heap;
            } else if (path[0] != '/') {
                current = &split.anonymous;
            } else {
                const bool isOurs = std::find(ours.begin(), ours.end(), path) != ours.end();
                current = isOurs ? &split.ours : &split.otherFiles;
            }
        } else if (std::sscanf(line, "Rss: %zu kB", &kilobytes) == 1) {
            *current += kilobytes * 1024;
        }
    }
    std::fclose(smaps);
    return split;
}

size_t threadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

GlObjects liveGlObjects() {
    const GLuint top = highestName();
    const std::vector<Kind> probes = kinds();
    GlObjects objects;
    for (size_t kind = 0; kind < probes.size(); ++kind) {
        for (GLuint name = 1; name <= top; ++name) {
            if (probes[kind].isName(name) == GL_TRUE) {
                objects.emplace(static_cast<int>(kind), name);
            }
        }
    }
    return objects;
}

std::string objectsMissingFrom(const GlObjects& a, const GlObjects& b, size_t limit) {
    const std::vector<Kind> probes = kinds();
    std::string out;
    size_t shown = 0;
    for (const auto& object : a) {
        if (b.count(object) != 0) {
            continue;
        }
        if (shown++ == limit) {
            out += ", ...";
            break;
        }
        out += (out.empty() ? "" : ", ") + std::string(probes[static_cast<size_t>(object.first)].name) + " " +
               std::to_string(object.second);
    }
    return out;
}

} // namespace qorfx::host
