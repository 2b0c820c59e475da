// The media side of a build without FFmpeg (Windows): the built-in clip is the only input, PNG
// pictures (PngFileZlib.cpp) the only output.
#include "tools/host-tool/media/MediaFiles.h"

#include <cctype>

namespace qorfx::hosttool {

namespace {

const char kPngOnly[] = "this build of qorfx-render writes PNG pictures only (a name ending in .png, or a "
                        "numbered one such as 'f%04d.png')";

// The one "%d" or "%0Nd" of `pattern`: its position, length and width; "%%" is a plain percent sign.
struct NumberField {
    size_t start = 0;
    size_t length = 0;
    int width = 0;
};

// Accepts exactly one field; a second one, or a percent sign that starts anything else, makes the
// whole pattern invalid. In "a%%_%04d.png" the field has start 4, length 4 and width 4. `field`
// may be filled even when the result is false.
bool findNumberField(const std::string& pattern, NumberField& field) {
    bool found = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        int width = 0;
        // The bound keeps the width from overflowing: reading stops once it reaches 100, so
        // "%123d" is accepted, but "%1234d" stops at the 4 and is rejected.
        while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])) != 0 &&
               width < 100) {
            width = width * 10 + (pattern[end] - '0');
            ++end;
        }
        if (end >= pattern.size() || pattern[end] != 'd' || found) {
            return false;
        }
        field = {i, end + 1 - i, width};
        found = true;
        // Leaves the index on the 'd'; the loop's own step moves past it.
        i = end;
    }
    return found;
}

} // namespace

void captureLibraryLog() {}

// Fails for every path and leaves the source and `still` untouched.
bool openMediaFile(const std::string& path, Rational, std::unique_ptr<FrameSource>&, bool&,
                   Failure& failure) {
    return fail(
        failure, ExitCode::Input,
        "cannot read " + inQuotes(path) +
            ": this build of qorfx-render reads no media files; leave out INPUT to render the built-in clip");
}

bool checkVideoOutput(const std::string& path, const std::string&, Failure& failure) {
    return fail(failure, ExitCode::Usage, "cannot write " + inQuotes(path) + ": " + kPngOnly);
}

std::string videoCodecList() {
    return "";
}

std::unique_ptr<VideoOutput> openVideoOutput(const std::string& path, int, int, Rational,
                                             const std::string& codec, Failure& failure) {
    // Called only to fill `failure` with the same message as the early check.
    checkVideoOutput(path, codec, failure);
    return nullptr;
}

bool isPngName(const std::string& path) {
    const size_t dot = path.rfind('.');
    // The dot and three letters make 4, so "a.PNG" goes on to the comparison.
    if (dot == std::string::npos || path.size() - dot != 4) {
        return false;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // The cast matters because tolower is undefined for negative char values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "png";
}

bool hasFrameNumber(const std::string& path) {
    NumberField field;
    return findNumberField(path, field);
}

// The width is a minimum: "f%04d.png" gives "f0007.png" for 7 and "f12345.png" for 12345. A
// pattern without a valid field comes back unchanged, doubled percent signs included.
std::string frameFileName(const std::string& pattern, int64_t number) {
    NumberField field;
    if (!findNumberField(pattern, field)) {
        return pattern;
    }
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < field.width) {
        digits.insert(0, static_cast<size_t>(field.width) - digits.size(), '0');
    }
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i == field.start) {
            name += digits;
            // One less than the field's length, as the loop adds the last step.
            i += field.length - 1;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

} // namespace qorfx::hosttool
