// Prints the resident memory one depth worker adds with the real DepthModel: its Net loaded, and
// after one run (the worker's two working arrays add 0.25 MB more).
#include "fx/net/Net.h"
#include "fx/net/models/Models.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        std::fprintf(stderr, "cannot read /proc/self/statm\n");
    }
    if (statm != nullptr) {
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main() {
    const double before = residentMegabytes();
    double loaded = 0.0;
    double ran = 0.0;
    std::thread worker([&] {
        fx::Net net;
        net.load(fx::DepthModel);
        loaded = residentMegabytes();
        net.run();
        ran = residentMegabytes();
    });
    worker.join();
    std::printf("resident before the worker: %.1f MB\n", before);
    std::printf("DepthModel loaded in the worker: +%.1f MB\n", loaded - before);
    std::printf("after one run: +%.1f MB (goal: at most 60 MB per analyser)\n", ran - before);
    return 0;
}
