#include "frei0r/FilterParams.h"

#include "fx/instance/ParamTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace frei0r {

namespace {

constexpr double kLowestFrameRate = 1.0;
constexpr double kHighestFrameRate = 240.0;

std::string lowerTrimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    std::string out = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A whole text as a number, or false.
bool wholeNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::string joined(const std::vector<std::string>& elements) {
    std::string out;
    for (const std::string& e : elements) {
        out += (out.empty() ? "" : ", ") + e;
    }
    return out;
}

FilterParam paramOf(const fx::ParamSpec& row, int32_t index) {
    FilterParam p;
    p.name = row.name;
    p.row = index;
    switch (row.kind) {
    case fx::ParamKind::Float: {
        p.type = kDouble;
        p.explanation = "0 to 1";
        if (row.display != nullptr) {
            char low[fx::kDisplayTextSize];
            char high[fx::kDisplayTextSize];
            fx::formatParamDisplay(row, 0.0f, low);
            fx::formatParamDisplay(row, 1.0f, high);
            p.explanation += std::string(": ") + low + " to " + high;
        }
        break;
    }
    case fx::ParamKind::Bool:
        p.type = kBool;
        p.explanation = "on or off";
        break;
    case fx::ParamKind::Event:
        p.type = kBool;
        p.explanation = "a button: pressed when it turns on";
        break;
    case fx::ParamKind::Option:
        p.type = kString;
        p.elements = fx::splitOptionElements(row.options);
        p.explanation = "one of " + joined(p.elements) + " (the name or its number from 0)";
        break;
    }
    return p;
}

} // namespace

std::vector<FilterParam> makeFilterParams(const std::vector<fx::ParamSpec>& rows) {
    std::vector<FilterParam> params;
    for (size_t i = 0; i < rows.size(); ++i) {
        params.push_back(paramOf(rows[i], static_cast<int32_t>(i)));
    }
    FilterParam rate;
    rate.name = kFrameRateName;
    rate.type = kString;
    rate.explanation = "frames a second, counted when the host passes no usable time (\"25\", \"30000/1001\"; "
                       "default 30)";
    params.push_back(rate);
    return params;
}

int32_t findElement(const FilterParam& param, const std::string& text) {
    const std::string wanted = lowerTrimmed(text);
    for (size_t i = 0; i < param.elements.size(); ++i) {
        if (lowerTrimmed(param.elements[i]) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    double number = 0.0;
    if (wholeNumber(wanted, number) && number >= 0.0 && number < static_cast<double>(param.elements.size()) &&
        number == std::floor(number)) {
        return static_cast<int32_t>(number);
    }
    return -1;
}

double parseFrameRate(const std::string& text) {
    const std::string t = lowerTrimmed(text);
    const size_t slash = t.find('/');
    double rate = 0.0;
    if (slash == std::string::npos) {
        if (!wholeNumber(t, rate)) {
            return 0.0;
        }
    } else {
        double numerator = 0.0;
        double denominator = 0.0;
        if (!wholeNumber(t.substr(0, slash), numerator) || !wholeNumber(t.substr(slash + 1), denominator) ||
            denominator <= 0.0) {
            return 0.0;
        }
        rate = numerator / denominator;
    }
    return std::isfinite(rate) && rate >= kLowestFrameRate && rate <= kHighestFrameRate ? rate : 0.0;
}

} // namespace frei0r
