// Building plugMain's answers. Every answer fills all 8 bytes of the union: integers and float bits
// in the low half with the high half zero, so FF_FAIL as a pointer reads 0x00000000FFFFFFFF.
#pragma once

#include "ffgl/FfglAbi.h"

#include <cstdint>
#include <cstring>

namespace ffgl {

// x86-64 is little-endian: the integer value of the whole 8 bytes is the u32 member plus a zero
// high half.
inline Mixed resultU32(uint32_t value) {
    Mixed result;
    result.ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return result;
}

inline Mixed successResult() {
    return resultU32(kSuccess);
}
inline Mixed failResult() {
    return resultU32(kFail);
}

inline Mixed resultFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return resultU32(bits);
}

inline Mixed resultPointer(const void* pointer) {
    Mixed result;
    result.ptr = const_cast<void*>(pointer);
    return result;
}

inline float floatFromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace ffgl
