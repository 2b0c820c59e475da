#include "tools/host-tool/session/ParameterPlan.h"

#include "tools/host-tool/command-line/OptionTable.h"

#include <cstdio>

namespace qorfx::hosttool {

namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string unknownName(const std::string& name, const host::PluginModule& module) {
    return "unknown parameter " + inQuotes(name) + " for plug-in " + inQuotes(module.identity().name) +
           " (--list shows its " + std::to_string(module.parameters().size()) + " parameters)";
}

std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

bool isElementValue(const host::ParameterInfo& info, double number) {
    for (const auto& element : info.elements) {
        if (static_cast<double>(element.value) == number) {
            return true;
        }
    }
    return false;
}

std::string elementList(const host::ParameterInfo& info) {
    std::string list;
    for (const auto& element : info.elements) {
        list += (list.empty() ? "" : ", ") + formatNumber(element.value) + " = " + element.name;
    }
    return list;
}

} // namespace

bool ParameterPlan::addSet(const std::string& text, Failure& failure) {
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || trim(text.substr(0, equals)).empty()) {
        return fail(failure, ExitCode::Usage, "--set " + inQuotes(text) + ": expected \"Name=value\"");
    }
    Set set;
    set.text = text;
    set.name = trim(text.substr(0, equals));
    set.value = trim(text.substr(equals + 1));
    if (set.value.empty()) {
        return fail(failure, ExitCode::Usage, "--set " + inQuotes(text) + ": no value after '='");
    }
    sets.push_back(std::move(set));
    return true;
}

bool ParameterPlan::addPress(const std::string& text, Failure& failure) {
    const size_t at = text.rfind('@');
    if (at == std::string::npos || trim(text.substr(0, at)).empty()) {
        return fail(failure, ExitCode::Usage, "--press " + inQuotes(text) + ": expected \"Name@seconds\"");
    }
    Press press;
    press.text = text;
    press.name = trim(text.substr(0, at));
    if (!parseNumber(text.substr(at + 1), press.seconds) || press.seconds < 0) {
        return fail(failure, ExitCode::Usage,
                    "--press " + inQuotes(text) + ": " + inQuotes(trim(text.substr(at + 1))) +
                        " is not a time in seconds");
    }
    presses.push_back(std::move(press));
    return true;
}

bool ParameterPlan::setBpm(const std::string& text, Failure& failure) {
    double bpm = 0.0;
    if (!parseNumber(text, bpm) || bpm <= 0) {
        return fail(failure, ExitCode::Usage, "--bpm " + inQuotes(text) + ": not a tempo above 0");
    }
    beat = BeatGrid{bpm, 0.0, 0.0};
    return true;
}

bool ParameterPlan::resolve(const host::PluginModule& module, Failure& failure) {
    if (!presetPath.empty() && !loadPreset(presetPath, module, presetSettings, failure)) {
        return false;
    }
    for (auto& set : sets) {
        set.index = module.findParameter(set.name);
        if (set.index < 0) {
            return fail(failure, ExitCode::Usage,
                        "--set " + inQuotes(set.text) + ": " + unknownName(set.name, module));
        }
        const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(set.index)];
        // Both take a string, which --set does not send.
        if (host::isStringType(info.type)) {
            return fail(failure, ExitCode::Usage,
                        "--set " + inQuotes(set.text) + ": text and file parameters are not supported");
        }
        double number = 0.0;
        bool found = parseNumber(set.value, number);
        for (const auto& element : info.elements) {
            if (!found && element.name == set.value) {
                number = element.value;
                found = true;
            }
        }
        if (!found) {
            return fail(failure, ExitCode::Usage,
                        "--set " + inQuotes(set.text) + ": " + inQuotes(set.value) + " is not a number" +
                            (info.elements.empty() ? "" : " or an element of " + inQuotes(set.name)));
        }
        // The plug-in would clamp or ignore it; a mistyped value must not render silently.
        if (!info.elements.empty()) {
            if (!isElementValue(info, number)) {
                return fail(failure, ExitCode::Usage,
                            "--set " + inQuotes(set.text) + ": " + set.value + " is not an element of " +
                                inQuotes(set.name) + " (" + elementList(info) + ")");
            }
        } else if (number < info.minimum || number > info.maximum) {
            return fail(failure, ExitCode::Usage,
                        "--set " + inQuotes(set.text) + ": " + set.value + " is outside the range of " +
                            inQuotes(set.name) + ", " + formatNumber(info.minimum) + " to " +
                            formatNumber(info.maximum));
        }
        set.number = static_cast<float>(number);
    }
    for (auto& press : presses) {
        press.index = module.findParameter(press.name);
        if (press.index < 0) {
            return fail(failure, ExitCode::Usage,
                        "--press " + inQuotes(press.text) + ": " + unknownName(press.name, module));
        }
        const uint32_t type = module.parameters()[static_cast<size_t>(press.index)].type;
        if (type != ffgl::kTypeEvent && type != ffgl::kTypeBoolean) {
            return fail(failure, ExitCode::Usage,
                        "--press " + inQuotes(press.text) + ": " + inQuotes(press.name) + " is not a button");
        }
    }
    return true;
}

bool ParameterPlan::applyStart(host::PluginInstance& instance, Failure& failure) {
    applyPreset(presetSettings, instance);
    for (const auto& set : sets) {
        if (!instance.setParameter(static_cast<uint32_t>(set.index), set.number)) {
            return fail(failure, ExitCode::Plugin,
                        "--set " + inQuotes(set.text) + ": the plug-in refused the value");
        }
    }
    return true;
}

void ParameterPlan::applyFrame(host::PluginInstance& instance, double seconds) {
    for (auto& press : presses) {
        // A frame's time may fall a hair short of the written time; a microsecond is far below a frame.
        if (press.state == Press::State::Waiting && seconds + 1e-6 >= press.seconds) {
            instance.setParameter(static_cast<uint32_t>(press.index), 1.0f);
            press.state = Press::State::Down;
        } else if (press.state == Press::State::Down) {
            instance.setParameter(static_cast<uint32_t>(press.index), 0.0f);
            press.state = Press::State::Done;
        }
    }
    if (beat.bpm > 0) {
        instance.setBeatInfo(static_cast<float>(beat.bpm), beat.barPhaseAt(seconds));
    }
}

std::vector<std::string> ParameterPlan::unusedPresses(double clipEnd) const {
    std::vector<std::string> out;
    for (const auto& press : presses) {
        if (press.state == Press::State::Waiting) {
            out.push_back("--press " + inQuotes(press.text) + " was never used: the clip ends at " +
                          formatSeconds(clipEnd));
        }
    }
    return out;
}

} // namespace qorfx::hosttool
