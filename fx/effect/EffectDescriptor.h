#pragma once

#include <cstdint>
#include <memory>

namespace fx {

class Effect;

enum class ParamKind : int32_t {
    Float = 0,  // host standard parameter, 0..1
    Bool = 1,   // host boolean, 0 or 1
    Event = 2,  // host event (button), 1 while held
    Option = 3, // host option list, the element value 0..n-1
};

// One parameter row. `options`: element names separated by '|'. `display`: "lo|hi|format", the
// values shown at 0 and 1 and a printf format with one floating-point conversion.
struct ParamSpec {
    const char* name;
    ParamKind kind;
    float defaultValue;
    const char* group;
    const char* options;
    const char* display;
};

enum : uint32_t {
    kUsesSubject = 1u << 0, // the instance gets "Person" and "Edge Soft" and runs the subject analyser
    kWantsFace = 1u << 1,   // handed to the analyser as its face request
};

struct EffectDescriptor {
    const char* id; // 4 characters
    const char* name;
    const char* slug;
    const char* description;
    uint32_t flags;
    const ParamSpec* paramSpecs;
    int32_t paramCount;
    std::unique_ptr<Effect> (*create)();
};

// The module's one effect, defined once per module.
extern const EffectDescriptor effectDescriptor;

} // namespace fx
