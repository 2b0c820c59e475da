#pragma once

#include <optional>
#include <string_view>

namespace fx {

// The instruction sets the executor has kernels for, narrowest first. Every one gives the same
// results bit for bit; wider ones are faster.
enum class NetIsa { Scalar, Sse2, Avx2, Avx512 };

// True when this build has the kernels and this CPU and operating system run them.
bool cpuRuns(NetIsa isa);

// The instruction set the environment variable QORFX_NET_ISA names (scalar, sse2, avx2 or avx512)
// when the CPU runs it, else the widest one it runs. Decided once per process.
NetIsa chosenNetIsa();

const char* netIsaName(NetIsa isa);
std::optional<NetIsa> netIsaNamed(std::string_view name);

} // namespace fx
