#include "tools/host-tool/OptionTable.h"

#include <cmath>
#include <cstdio>

namespace qorfx::render {

namespace {

// Prints `text` from column `indent` (the cursor is there already), breaking lines before `width`.
void printWrapped(const std::string& text, size_t indent, size_t width) {
    size_t column = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        if (column > indent && column + 1 + word.size() > width) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        }
        if (column > indent) {
            std::printf(" ");
            ++column;
        }
        std::printf("%s", word.c_str());
        column += word.size();
        start = end + 1;
    }
    std::printf("\n");
}

} // namespace

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !parseWholeNumber(text.substr(0, x), 1, 16384, w) ||
        !parseWholeNumber(text.substr(x + 1), 1, 16384, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseWholeNumber(const std::string& text, double low, double high, int64_t& value) {
    double n = 0;
    // Checked before the conversion: a double beyond the range has no int64_t value.
    if (!parseNumber(text, n) || n < low || n > high || std::floor(n) != n) {
        return false;
    }
    value = static_cast<int64_t>(n);
    return true;
}

bool parseCount(const std::string& text, int64_t& count) {
    return parseWholeNumber(text, 1, kMaxCount, count);
}

bool badValue(Failure& failure, const std::string& option, const std::string& value,
              const std::string& expected) {
    return fail(failure, ExitCode::Usage, "--" + option + " " + inQuotes(value) + ": expected " + expected);
}

void printOptionHelp(const char* longName, char shortName, const char* argument, const char* help) {
    std::string names = shortName != 0 ? std::string("-") + shortName + ", " : "    ";
    names += std::string("--") + longName;
    if (argument != nullptr) {
        names += std::string(" ") + argument;
    }
    std::printf("  %-30s ", names.c_str());
    printWrapped(help, 33, 100);
}

} // namespace qorfx::render
