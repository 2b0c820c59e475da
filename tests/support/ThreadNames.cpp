#include "tests/support/ThreadNames.h"

#include <dirent.h>

#include <fstream>

namespace qorfx::test {

std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name)) {
                names.push_back(name);
            }
        }
        closedir(tasks);
    }
    return names;
}

} // namespace qorfx::test
