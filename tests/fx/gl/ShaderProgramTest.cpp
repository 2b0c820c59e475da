/*
 * Builds shader programs from small GLSL sources that work, fail to compile or fail to link, and
 * checks the return value, the logged messages and what GL says about the objects. The uniform
 * cache is tested by counting: UniformLocationSpy puts a counting function in place of GLEW's
 * pointer, and kCacheScript states how many queries each step of one program's life may cause. The
 * ownership tests show that release() and a rebuild free the old program while the destructor does
 * not, so the tests release programs themselves.
 */
#include "fx/gl/ShaderProgram.h"

#include "tests/support/GlTestContext.h"
#include "tests/support/LogCapture.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qorfx::test::GlTest;
using qorfx::test::LogCapture;

// #version follows the opening delimiter directly because GLSL allows nothing but white space and
// comments before it. The position comes from gl_VertexID, so the shader needs no vertex
// attributes.
const char kVertex[] = R"GLSL(#version 410 core
void main() {
    gl_Position = vec4(float(gl_VertexID), 0.0, 0.0, 1.0);
}
)GLSL";

// Both uniforms contribute to the output. A linker may drop an unused uniform, and its location
// would then be -1.
const char kFragment[] = R"GLSL(#version 410 core
uniform vec4 uColour;
uniform float uGain;
out vec4 fragColor;
void main() {
    fragColor = uColour * uGain;
}
)GLSL";

// Fails on an undeclared name, while the fragment source below fails on a syntax error. Either one
// stops its stage at compilation, before linking.
const char kBrokenVertex[] = "#version 410 core\nvoid main() { gl_Position = undefinedThing; }\n";
const char kBrokenFragment[] = "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = 1.0 +; }\n";
// Compiles, but a program cannot link without a fragment main.
const char kFragmentWithoutMain[] =
    "#version 410 core\nout vec4 fragColor;\nvoid helper() { fragColor = vec4(1.0); }\n";

// Counts glGetUniformLocation calls made through GLEW's pointer while forwarding to the real one.
class UniformLocationSpy {
  public:
    // With GLEW, glGetUniformLocation is a macro for this pointer, so replacing it also diverts
    // the calls made inside fx::ShaderProgram. The real pointer has to be saved first, or
    // counting() would end up calling itself. For the same reason only one spy may be alive at a
    // time: a second would save counting() as the real function.
    UniformLocationSpy() {
        real = __glewGetUniformLocation;
        calls = 0;
        __glewGetUniformLocation = &UniformLocationSpy::counting;
    }
    // Runs even when an ASSERT leaves the test early, so later tests get the real function back.
    // The saved pointer keeps its value, and ask() goes on using it.
    ~UniformLocationSpy() { __glewGetUniformLocation = real; }
    // Copying is ruled out because the destructor of a copy would restore the pointer while the
    // original was still counting.
    UniformLocationSpy(const UniformLocationSpy&) = delete;
    UniformLocationSpy& operator=(const UniformLocationSpy&) = delete;

    int count() const { return calls; }
    // The location GL reports, asked without counting.
    static GLint ask(GLuint program, const char* name) {
        // Before the first spy exists nothing has been saved, but GLEW's pointer is then still the
        // real one. Both branches therefore reach GL without touching the count, and tests without
        // a spy can use this too.
        return (real != nullptr ? real : __glewGetUniformLocation)(program, name);
    }

  private:
    // GL entry points are plain function pointers with no room for an object, so this function and
    // the state it uses are static. GLAPIENTRY gives it the calling convention that callers of the
    // pointer expect.
    static GLint GLAPIENTRY counting(GLuint program, const GLchar* name) {
        ++calls;
        return real(program, name);
    }
    static inline PFNGLGETUNIFORMLOCATIONPROC real = nullptr;
    static inline int calls = 0;
};

// --- compile and link failures ------------------------------------------------------------------

struct BuildCase {
    const char* what;
    const char* vertex;
    const char* fragment;
    bool expectBuilt;
    std::vector<std::string> expectPrefixes; // one per message, in order
};

std::ostream& operator<<(std::ostream& os, const BuildCase& c) {
    os << c.what << ": built " << c.expectBuilt << ", messages [";
    for (const std::string& p : c.expectPrefixes) {
        os << " \"" << p << "\"";
    }
    return os << " ]";
}

// With both stages broken, two messages are expected, vertex first: a failed vertex stage does not
// stop the fragment stage from being compiled. No row with a broken stage expects a link message,
// so linking is not reported after a compile failure.
const BuildCase kBuildCases[] = {
    {"both stages fine", kVertex, kFragment, true, {}},
    {"vertex stage broken", kBrokenVertex, kFragment, false, {"shader 'pass-x' (vs) failed: "}},
    {"fragment stage broken", kVertex, kBrokenFragment, false, {"shader 'pass-x' (fs) failed: "}},
    {"both stages broken",
     kBrokenVertex,
     kBrokenFragment,
     false,
     {"shader 'pass-x' (vs) failed: ", "shader 'pass-x' (fs) failed: "}},
    {"link fails", kVertex, kFragmentWithoutMain, false, {"program 'pass-x' link failed: "}},
};

TEST_F(GlTest, ProgramBuildReportsEachFailingStageThenLinkFailures) {
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        LogCapture log;
        fx::ShaderProgram program;
        EXPECT_EQ(program.build(c.vertex, c.fragment, "pass-x"), c.expectBuilt);
        EXPECT_EQ(program.id() != 0, c.expectBuilt);
        if (c.expectBuilt) {
            EXPECT_TRUE(glIsProgram(program.id()));
        } else {
            // The name does exist in the working fragment source, so -1 here comes from having no
            // program.
            EXPECT_EQ(program.uniform("uColour"), -1);
        }
        const std::vector<std::string> messages = log.messages();
        // Must stop the test on a mismatch, because the loop reads both lists with one index.
        ASSERT_EQ(messages.size(), c.expectPrefixes.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            // Matches only at the start of the message. What follows is the driver's own wording,
            // so just its presence is checked.
            EXPECT_EQ(messages[i].rfind(c.expectPrefixes[i], 0), 0u) << messages[i];
            // The GL info log follows the prefix.
            EXPECT_GT(messages[i].size(), c.expectPrefixes[i].size()) << messages[i];
        }
        program.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

struct CompileCase {
    GLenum stage;
    const char* source;
    const char* expectPrefix; // null: compiles
};

std::ostream& operator<<(std::ostream& os, const CompileCase& c) {
    return os << "stage 0x" << std::hex << c.stage << std::dec << ", expect "
              << (c.expectPrefix ? c.expectPrefix : "success");
}

// The geometry row pins the label for a stage that is neither vertex nor fragment: its failure is
// reported as (fs).
const CompileCase kCompileCases[] = {
    {GL_VERTEX_SHADER, kVertex, nullptr},
    {GL_FRAGMENT_SHADER, kFragment, nullptr},
    {GL_VERTEX_SHADER, kBrokenVertex, "shader 'stage-y' (vs) failed: "},
    {GL_FRAGMENT_SHADER, kBrokenFragment, "shader 'stage-y' (fs) failed: "},
    {GL_GEOMETRY_SHADER, "#version 410 core\nvoid main() { EmitVertex(; }\n",
     "shader 'stage-y' (fs) failed: "},
};

TEST_F(GlTest, CompileShaderReturnsTheShaderOrZeroWithAMessage) {
    for (const CompileCase& c : kCompileCases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        LogCapture log;
        const GLuint shader = fx::compileShader(c.stage, c.source, "stage-y");
        if (c.expectPrefix == nullptr) {
            ASSERT_NE(shader, 0u);
            EXPECT_TRUE(glIsShader(shader));
            EXPECT_TRUE(log.messages().empty());
            // A compiled shader belongs to the caller, who has to delete it. A failed compile
            // returns 0, so there is no name to clean up.
            glDeleteShader(shader);
        } else {
            EXPECT_EQ(shader, 0u);
            ASSERT_EQ(log.messages().size(), 1u);
            EXPECT_EQ(log.messages()[0].rfind(c.expectPrefix, 0), 0u) << log.messages()[0];
        }
    }
}

// --- the uniform cache ----------------------------------------------------------------------------

enum class Step { Build, BuildBroken, Release, Lookup };

struct CacheStep {
    Step step;
    const char* name;  // Lookup only
    bool expectFound;  // Lookup only: a location >= 0, equal to what GL reports
    int expectQueries; // glGetUniformLocation calls made by this step
};

std::ostream& operator<<(std::ostream& os, const CacheStep& s) {
    // Indexed by the numeric value of Step, so the order must match the enumerators.
    const char* names[] = {"build", "build (broken)", "release", "lookup"};
    os << names[static_cast<int>(s.step)];
    // The name is null in the rows for other steps and must not be streamed there.
    if (s.step == Step::Lookup) {
        os << " '" << s.name << "' found " << s.expectFound;
    }
    return os << ", queries " << s.expectQueries;
}

// One program's life, step by step; each row says how many times GL is asked.
const CacheStep kCacheScript[] = {
    {Step::Lookup, "uColour", false, 0}, // no program yet: -1 without asking GL
    {Step::Lookup, "uColour", false, 0},    {Step::Build, nullptr, false, 0},
    {Step::Lookup, "uColour", true, 1}, // the -1 from before the build is gone
    {Step::Lookup, "uColour", true, 0},     {Step::Lookup, "uGain", true, 1},
    {Step::Lookup, "uMissing", false, 1},   {Step::Lookup, "uMissing", false, 0},
    {Step::Lookup, "uColour", true, 0},     {Step::Lookup, "uColou", false, 1}, // a prefix is another name
    {Step::Lookup, "uColourX", false, 1},   {Step::Lookup, "uGain", true, 0},
    {Step::Build, nullptr, false, 0}, // rebuild: every name is asked again
    {Step::Lookup, "uGain", true, 1},       {Step::Lookup, "uMissing", false, 1},
    {Step::Lookup, "uMissing", false, 0},   {Step::Release, nullptr, false, 0},
    {Step::Lookup, "uGain", false, 0},      {Step::Lookup, "uGain", false, 0},
    {Step::Build, nullptr, false, 0},       {Step::Lookup, "uGain", true, 1},
    {Step::BuildBroken, nullptr, false, 0}, {Step::Lookup, "uGain", false, 0},
    {Step::Lookup, "uColour", false, 0},
};

// The rows depend on their order, since one program lives through all of them. A missing name is
// remembered like a found one: uMissing costs one query, then none. A successful build empties the
// cache, and after a release or a broken build lookups give -1 with no query at all.
TEST_F(GlTest, UniformCacheAsksGlOncePerNameUntilTheNextBuild) {
    LogCapture log; // the broken build's message
    fx::ShaderProgram program;
    // Counts during the build steps too. Their rows expect 0 queries, so build() must not fetch
    // locations ahead of the first lookup.
    UniformLocationSpy spy;
    for (size_t i = 0; i < std::size(kCacheScript); ++i) {
        const CacheStep& s = kCacheScript[i];
        // Gives a trace such as "step 3: lookup 'uColour' found 1, queries 1", which points to the
        // row in the script.
        SCOPED_TRACE("step " + std::to_string(i) + ": " + ::testing::PrintToString(s));
        // The spy's count keeps growing over the whole script, so each step is judged by the
        // difference.
        const int before = spy.count();
        switch (s.step) {
        case Step::Build:
            ASSERT_TRUE(program.build(kVertex, kFragment, "cache"));
            break;
        case Step::BuildBroken:
            // The program built before this step must not survive it: the lookups that follow
            // expect -1 for names it had.
            ASSERT_FALSE(program.build(kVertex, kBrokenFragment, "cache"));
            break;
        case Step::Release:
            program.release();
            break;
        case Step::Lookup: {
            const GLint location = program.uniform(s.name);
            if (s.expectFound) {
                EXPECT_GE(location, 0);
                // ask() goes past the counter, so this check does not add to the step's queries.
                EXPECT_EQ(location, UniformLocationSpy::ask(program.id(), s.name));
            } else {
                EXPECT_EQ(location, -1);
            }
            break;
        }
        }
        EXPECT_EQ(spy.count() - before, s.expectQueries);
    }
    program.release();
}

TEST_F(GlTest, UniformLookupComparesTheWholeNameNotATerminatedPrefix) {
    fx::ShaderProgram program;
    ASSERT_TRUE(program.build(kVertex, kFragment, "views"));
    // There is no terminator between the two names. If a lookup passed the first view's pointer
    // straight to GL, GL would read "uGainuColour" and report -1.
    const std::string buffer = "uGainuColour";
    const GLint gain = program.uniform(std::string_view(buffer).substr(0, 5));
    const GLint colour = program.uniform(std::string_view(buffer).substr(5));
    EXPECT_EQ(gain, UniformLocationSpy::ask(program.id(), "uGain"));
    EXPECT_EQ(colour, UniformLocationSpy::ask(program.id(), "uColour"));
    // Rules out the case where both names give -1, which the two comparisons above would accept.
    EXPECT_NE(gain, colour);
    program.release();
}

// --- release and ownership -------------------------------------------------------------------------

TEST_F(GlTest, ProgramReleaseIsIdempotentAndSafeWhenEmpty) {
    fx::ShaderProgram empty;
    empty.release();
    empty.release();
    EXPECT_EQ(empty.id(), 0u);

    fx::ShaderProgram built;
    ASSERT_TRUE(built.build(kVertex, kFragment, "release"));
    // Saved because id() is 0 after release(), while GL still has to be asked about the old name.
    const GLuint name = built.id();
    built.release();
    built.release();
    EXPECT_EQ(built.id(), 0u);
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, ProgramBuildReplacesTheOldProgram) {
    fx::ShaderProgram program;
    ASSERT_TRUE(program.build(kVertex, kFragment, "first"));
    const GLuint first = program.id();
    ASSERT_TRUE(program.build(kVertex, kFragment, "second"));
    // GL may reuse the freed name for the new program, so a live first name is wrong only if it
    // differs from the current one.
    EXPECT_FALSE(glIsProgram(first) && first != program.id());
    program.release();
}

TEST_F(GlTest, ProgramBuildLeavesNoShaderObjectsBehind) {
    // Shaders flagged for deletion go with the program; a leaked one would still answer glIsShader.
    fx::ShaderProgram program;
    ASSERT_TRUE(program.build(kVertex, kFragment, "shaders"));
    // Has room for four names although two are expected, so an extra attached shader would show up
    // in the count.
    GLuint attached[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program.id(), 4, &count, attached);
    // The names are available only while the shaders stay attached, so this also pins that build()
    // does not detach them. The checks after release() need both entries.
    ASSERT_EQ(count, 2);
    program.release();
    EXPECT_FALSE(glIsShader(attached[0]));
    EXPECT_FALSE(glIsShader(attached[1]));
}

TEST_F(GlTest, ProgramDestructorLeavesTheGlNameAlone) {
    // Outlives the wrapper, so the test can see that the program still exists and then delete it
    // by hand.
    GLuint name = 0;
    {
        fx::ShaderProgram program;
        ASSERT_TRUE(program.build(kVertex, kFragment, "dtor"));
        name = program.id();
    }
    EXPECT_TRUE(glIsProgram(name));
    glDeleteProgram(name);
}

TEST_F(GlTest, ProgramMovesHandOverTheProgramAndItsCache) {
    fx::ShaderProgram source;
    ASSERT_TRUE(source.build(kVertex, kFragment, "move"));
    const GLuint name = source.id();
    // Looked up before the spy is created, which puts the location in the cache. After the moves
    // it must come from there and not from a new query.
    const GLint gain = source.uniform("uGain");

    UniformLocationSpy spy;
    fx::ShaderProgram constructed(std::move(source));
    EXPECT_EQ(source.id(), 0u);
    // The moved-from object must not answer from the old cache: it has no program left, so the
    // result is -1.
    EXPECT_EQ(source.uniform("uGain"), -1);
    EXPECT_EQ(constructed.id(), name);
    EXPECT_EQ(constructed.uniform("uGain"), gain);

    fx::ShaderProgram assigned;
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.id(), 0u);
    EXPECT_EQ(constructed.uniform("uGain"), -1);
    EXPECT_EQ(assigned.id(), name);
    EXPECT_EQ(assigned.uniform("uGain"), gain);
    // Covers the four uniform() calls above: two on emptied programs and two answered from the
    // cache that moved along with the program.
    EXPECT_EQ(spy.count(), 0);

    // Releasing the emptied sources must leave the program alive, since assigned is now its sole
    // owner.
    source.release();
    constructed.release();
    EXPECT_TRUE(glIsProgram(name));
    assigned.release();
}

} // namespace
