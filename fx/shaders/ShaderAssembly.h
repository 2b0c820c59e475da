#pragma once

#include <string>

namespace fx {

// Free-standing pass: version line + library + body (the body declares its own main).
std::string assemblePassSource(const char* body);
// Effect main pass: version line + library + effect header + body (defines effect()) + effect main.
std::string assembleEffectSource(const char* body);

} // namespace fx
