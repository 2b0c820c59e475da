#include "tools/host-tool/command-line/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qorfx::hosttool {

namespace {

bool stderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

Console::Console(std::string name) : program(std::move(name)), terminal(stderrIsTerminal()) {}

void Console::line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        progressShown = false;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void Console::error(const std::string& message) {
    line(program + ": " + message);
}

void Console::warning(const std::string& message) {
    line(program + ": warning: " + message);
}

void Console::note(const std::string& message) {
    line(program + ": note: " + message);
}

void Console::pluginLine(const std::string& text) {
    line("plug-in: " + text);
}

bool Console::finishStandardOutput() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    const int code = errno;
    error(std::string("cannot write to standard output") +
          (code != 0 ? ": " + std::string(std::strerror(code)) : ""));
    return false;
}

void Console::progress(const std::string& text) {
    if (!terminal) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    progressShown = true;
}

void Console::endProgress() {
    std::lock_guard<std::mutex> lock(mutex);
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        progressShown = false;
    }
}

} // namespace qorfx::hosttool
