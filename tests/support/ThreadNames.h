// The names of this process's threads, as a profiler or `top -H` shows them (Linux).
#pragma once

#include <string>
#include <vector>

namespace qorfx::test {

std::vector<std::string> threadNames();

} // namespace qorfx::test
