/*
 * These functions turn option text into checked numbers and lay out the --help lines. Parsing is
 * layered: parseSize and parseCount go through parseWholeNumber, which goes through parseNumber,
 * so blanks, locale and trailing characters are treated alike in each. A parser returns false
 * without a message, and the caller adds one with badValue.
 */
#include "tools/host-tool/command-line/OptionTable.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace qorfx::hosttool {

void printWrapped(std::FILE* to, const std::string& text, size_t indent, size_t width) {
    size_t column = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. A word too long for the width is not split; it gets
        // a line of its own.
        if (column > indent && column + 1 + word.size() > width) {
            std::fprintf(to, "\n%*s", static_cast<int>(indent), "");
            column = indent;
        }
        if (column > indent) {
            std::fputc(' ', to);
            ++column;
        }
        std::fputs(word.c_str(), to);
        column += word.size();
        start = end + 1;
    }
    std::fputc('\n', to);
}

bool parseNumber(const std::string& text, double& value) {
    const size_t first = text.find_first_not_of(" \t");
    // Trailing blanks have to go: extraction stops at them short of the end, and the eof test
    // below would refuse "5 ".
    const size_t last = text.find_last_not_of(" \t");
    // The classic locale: a decimal point whatever the user's settings.
    std::istringstream in(first == std::string::npos ? std::string() : text.substr(first, last - first + 1));
    in.imbue(std::locale::classic());
    in >> value;
    // eof rejects leftovers such as "1.5x". `value` may have been overwritten even when this
    // returns false.
    return !in.fail() && in.eof() && std::isfinite(value);
}

bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first lower-case x: "1280x720" gives 1280 and 720, while "1x2x3" fails on
    // "2x3".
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

// Goes through a double, so "1e3" is accepted as 1000; "2.5" is refused because its floor is 2.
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

void printOptionHelp(std::FILE* to, const char* longName, char shortName, const char* argument,
                     const char* help) {
    // Four blanks stand in for "-x, " so that long names line up.
    std::string names = shortName != 0 ? std::string("-") + shortName + ", " : "    ";
    names += std::string("--") + longName;
    if (argument != nullptr) {
        names += std::string(" ") + argument;
    }
    // Two blanks, the 30-column name field and one blank make the 33 columns passed to
    // printWrapped as its indent; change them together.
    std::fprintf(to, "  %-30s ", names.c_str());
    printWrapped(to, help, 33, 100);
}

} // namespace qorfx::hosttool
