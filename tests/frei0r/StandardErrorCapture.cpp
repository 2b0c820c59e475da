#include "tests/frei0r/StandardErrorCapture.h"

#include <sstream>
#include <unistd.h>

namespace qorfx::test {

StandardErrorCapture::StandardErrorCapture() : file(std::tmpfile()) {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(file);
}

std::string StandardErrorCapture::text() const {
    std::fflush(stderr);
    std::string all;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        all.append(buffer, n);
    }
    std::fseek(file, 0, SEEK_END);
    return all;
}

int StandardErrorCapture::count(const std::string& line) const {
    std::istringstream lines(text());
    int n = 0;
    for (std::string l; std::getline(lines, l);) {
        n += l == line ? 1 : 0;
    }
    return n;
}

} // namespace qorfx::test
