#include "fx/gl/ShaderProgram.h"

#include "fx/core/LogChannel.h"

#include <utility>

namespace fx {

namespace {

constexpr GLsizei kInfoLogBytes = 4096;

} // namespace

GLuint compileShader(GLenum stage, const char* source, const char* label) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) {
        return shader;
    }

    char info[kInfoLogBytes] = {};
    glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, info);
    fx::log("shader '%s' (%s) failed: %s", label, stage == GL_VERTEX_SHADER ? "vs" : "fs", info);
    glDeleteShader(shader);
    return 0;
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program(other.program), cache(std::move(other.cache)) {
    other.program = 0;
    other.cache.clear();
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        program = other.program;
        cache = std::move(other.cache);
        other.program = 0;
        other.cache.clear();
    }
    return *this;
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, const char* label) {
    release();

    // Both stages are compiled even when the first fails, so the log shows every error at once.
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, label);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, label);
    if (vs == 0 || fs == 0) {
        if (vs != 0) {
            glDeleteShader(vs);
        }
        if (fs != 0) {
            glDeleteShader(fs);
        }
        return false;
    }

    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Flagged for deletion only; the program keeps them alive while attached.
    glDeleteShader(vs);
    glDeleteShader(fs);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        cache.clear();
        return true;
    }

    char info[kInfoLogBytes] = {};
    glGetProgramInfoLog(program, kInfoLogBytes, nullptr, info);
    fx::log("program '%s' link failed: %s", label, info);
    glDeleteProgram(program);
    program = 0;
    return false;
}

GLint ShaderProgram::uniform(std::string_view name) {
    for (const UniformSlot& slot : cache) {
        if (slot.name == name) {
            return slot.location;
        }
    }
    // glGetUniformLocation needs a terminated string; the cached copy provides one.
    UniformSlot slot{std::string(name), -1};
    if (program != 0) {
        slot.location = glGetUniformLocation(program, slot.name.c_str());
    }
    cache.push_back(std::move(slot));
    return cache.back().location;
}

void ShaderProgram::set(const char* name, GLint value) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform1i(location, value);
    }
}

void ShaderProgram::set(const char* name, float value) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform1f(location, value);
    }
}

void ShaderProgram::set(const char* name, float x, float y) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform2f(location, x, y);
    }
}

void ShaderProgram::set(const char* name, const float (&v)[3]) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform3f(location, v[0], v[1], v[2]);
    }
}

void ShaderProgram::set(const char* name, const float (&v)[4]) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform4f(location, v[0], v[1], v[2], v[3]);
    }
}

void ShaderProgram::setVec3Array(const char* name, const float* xyz, GLsizei count) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform3fv(location, count, xyz);
    }
}

void ShaderProgram::setFloatArray(const char* name, const float* values, GLsizei count) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform1fv(location, count, values);
    }
}

void ShaderProgram::setVec4Array(const char* name, const float* xyzw, GLsizei count) {
    const GLint location = uniform(name);
    if (location >= 0) {
        glUniform4fv(location, count, xyzw);
    }
}

void ShaderProgram::release() {
    if (program != 0) {
        glDeleteProgram(program);
    }
    program = 0;
    cache.clear();
}

} // namespace fx
