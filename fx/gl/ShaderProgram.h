#pragma once

#include "fx/gl/Gl.h"

#include <string>
#include <string_view>
#include <vector>

namespace fx {

// Compiles one stage; logs "shader '<label>' (vs|fs) failed: <log>" and returns 0 on failure.
GLuint compileShader(GLenum stage, const char* source, const char* label);

// A linked program with a cache of uniform locations by name. Missing uniforms are cached as -1,
// so a write to a uniform the compiler removed costs one lookup per build, then nothing.
class ShaderProgram {
  public:
    struct UniformSlot {
        std::string name;
        GLint location;
    };

    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // Releases the old program, compiles both stages (both failures are reported), links.
    bool build(const char* vertexSource, const char* fragmentSource, const char* label);
    // Cached location; -1 when the program lacks the uniform or there is no program.
    GLint uniform(std::string_view name);

    // Writes to the current program (the caller made it current); skipped when it lacks the uniform.
    void set(const char* name, GLint value);
    void set(const char* name, float value);
    void set(const char* name, float x, float y);
    void set(const char* name, const float (&v)[3]);
    void set(const char* name, const float (&v)[4]);
    // Arrays of floats, vec3 and vec4 from their first element; GL ignores elements the program does
    // not use.
    void setFloatArray(const char* name, const float* values, GLsizei count);
    void setVec3Array(const char* name, const float* xyz, GLsizei count);
    void setVec4Array(const char* name, const float* xyzw, GLsizei count);
    void release();

    GLuint id() const { return program; }

  private:
    GLuint program = 0;
    std::vector<UniformSlot> cache;
};

} // namespace fx
