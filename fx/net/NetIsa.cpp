#include "fx/net/NetIsa.h"

#include <cstdint>
#include <cstdlib>

#if QORFX_NET_SSE
#include <cpuid.h>
#endif

namespace fx {
namespace {

constexpr NetIsa kAll[] = {NetIsa::Scalar, NetIsa::Sse2, NetIsa::Avx2, NetIsa::Avx512};

#if QORFX_NET_SSE
// Register state the operating system saves on a context switch (XCR0).
uint64_t enabledRegisterState() {
    uint32_t lo = 0;
    uint32_t hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (uint64_t{hi} << 32) | lo;
}

NetIsa widestSupported() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        return NetIsa::Sse2;
    }
    // The wide paths widen float16 weights with F16C, which every AVX2 CPU has.
    const bool osSavesAvx =
        (c & bit_OSXSAVE) && (c & bit_AVX) && (c & bit_F16C) && (enabledRegisterState() & 0x6) == 0x6;
    if (!osSavesAvx || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        return NetIsa::Sse2;
    }
    // Opmask and the upper halves of all 32 vector registers, besides the SSE and AVX state.
    if ((b & bit_AVX512F) && (enabledRegisterState() & 0xE6) == 0xE6) {
        return NetIsa::Avx512;
    }
    return (b & bit_AVX2) ? NetIsa::Avx2 : NetIsa::Sse2;
}
#else
NetIsa widestSupported() {
    return NetIsa::Scalar;
}
#endif

NetIsa widest() {
    static const NetIsa isa = widestSupported();
    return isa;
}

} // namespace

bool cpuRuns(NetIsa isa) {
    return static_cast<int>(isa) <= static_cast<int>(widest());
}

NetIsa chosenNetIsa() {
    static const NetIsa chosen = [] {
        const char* env = std::getenv("QORFX_NET_ISA");
        const std::optional<NetIsa> asked = env ? netIsaNamed(env) : std::nullopt;
        return asked && cpuRuns(*asked) ? *asked : widest();
    }();
    return chosen;
}

const char* netIsaName(NetIsa isa) {
    switch (isa) {
    case NetIsa::Scalar:
        return "scalar";
    case NetIsa::Sse2:
        return "sse2";
    case NetIsa::Avx2:
        return "avx2";
    case NetIsa::Avx512:
        return "avx512";
    }
    return "scalar";
}

std::optional<NetIsa> netIsaNamed(std::string_view name) {
    for (NetIsa isa : kAll) {
        if (name == netIsaName(isa)) {
            return isa;
        }
    }
    return std::nullopt;
}

} // namespace fx
