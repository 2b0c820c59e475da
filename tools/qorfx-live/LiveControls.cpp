#include "tools/qorfx-live/LiveControls.h"

#include <algorithm>
#include <cmath>

namespace qorfx::live {

namespace {

bool isButton(const host::ParameterInfo& info) {
    return info.type == ffgl::kTypeEvent;
}

} // namespace

size_t nearestElement(const host::ParameterInfo& info, float value) {
    size_t best = 0;
    for (size_t e = 1; e < info.elements.size(); ++e) {
        if (std::fabs(info.elements[e].value - value) < std::fabs(info.elements[best].value - value)) {
            best = e;
        }
    }
    return best;
}

LiveControls::LiveControls(const host::PluginModule& module, host::PluginInstance& instance,
                           std::FILE* output)
    : plugin(module), slot(instance), out(output) {
    select(1);
}

bool LiveControls::takesNumbers(size_t index) const {
    const uint32_t type = plugin.parameters()[index].type;
    return !host::isStringType(type);
}

void LiveControls::select(int direction) {
    const auto count = static_cast<int>(plugin.parameters().size());
    for (int tried = 0, at = selection; tried < count; ++tried) {
        at = ((at + direction) % count + count) % count;
        if (takesNumbers(static_cast<size_t>(at))) {
            selection = at;
            return;
        }
    }
}

void LiveControls::change(int direction, bool fine, const char* source) {
    if (selection < 0) {
        return;
    }
    const host::ParameterInfo& info = plugin.parameters()[static_cast<size_t>(selection)];
    const float value = slot.parameter(static_cast<uint32_t>(selection));
    if (isButton(info)) {
        if (direction > 0) {
            press(selection, source);
        }
    } else if (!info.elements.empty()) {
        stepElement(direction, source);
    } else if (info.type == ffgl::kTypeBoolean) {
        set(selection, direction > 0 ? 1.0f : 0.0f, source);
    } else {
        const float step = (info.maximum - info.minimum) * (fine ? kFineStep : kStep);
        set(selection, value + static_cast<float>(direction) * step, source);
    }
}

void LiveControls::stepElement(int direction, const char* source) {
    if (selection < 0) {
        return;
    }
    const host::ParameterInfo& info = plugin.parameters()[static_cast<size_t>(selection)];
    if (info.elements.empty()) {
        change(direction, false, source);
        return;
    }
    const size_t at = nearestElement(info, slot.parameter(static_cast<uint32_t>(selection)));
    const size_t next = direction > 0 ? std::min(at + 1, info.elements.size() - 1) : (at == 0 ? 0 : at - 1);
    set(selection, info.elements[next].value, source);
}

void LiveControls::set(int index, float value, const char* source) {
    const host::ParameterInfo& info = plugin.parameters()[static_cast<size_t>(index)];
    slot.setParameter(static_cast<uint32_t>(index), std::clamp(value, info.minimum, info.maximum));
    report(index, source);
}

void LiveControls::press(int index, const char* source) {
    slot.setParameter(static_cast<uint32_t>(index), 1.0f);
    pressed.push_back(index);
    std::fprintf(out, "%s: %s pressed\n", source,
                 plugin.parameters()[static_cast<size_t>(index)].name.c_str());
    std::fflush(out);
}

void LiveControls::hold(int index, bool down, const char* source) {
    if (down == (held == index)) {
        return;
    }
    if (held >= 0) {
        slot.setParameter(static_cast<uint32_t>(held), 0.0f);
        held = -1;
    }
    if (down) {
        slot.setParameter(static_cast<uint32_t>(index), 1.0f);
        held = index;
    }
    std::fprintf(out, "%s: %s %s\n", source, plugin.parameters()[static_cast<size_t>(index)].name.c_str(),
                 down ? "held" : "let go");
    std::fflush(out);
}

void LiveControls::applyPreset(const std::vector<hosttool::PresetSetting>& settings, const std::string& name,
                               const char* source) {
    hosttool::applyPreset(settings, slot);
    std::fprintf(out, "%s: preset %s, %zu values\n", source, name.c_str(), settings.size());
    std::fflush(out);
}

bool LiveControls::pressFirstEvent(const char* source) {
    for (const auto& info : plugin.parameters()) {
        if (isButton(info)) {
            press(static_cast<int>(info.index), source);
            return true;
        }
    }
    return false;
}

void LiveControls::endFrame() {
    for (const int index : pressed) {
        if (index != held) {
            slot.setParameter(static_cast<uint32_t>(index), 0.0f);
        }
    }
    pressed.clear();
}

std::string LiveControls::shownValue(const host::ParameterInfo& info) const {
    // As hosts show an option: its element's name, not the plug-in's text for the number.
    if (!info.elements.empty()) {
        return info.elements[nearestElement(info, slot.parameter(info.index))].name;
    }
    return slot.display(info.index);
}

void LiveControls::report(int index, const char* source) const {
    const host::ParameterInfo& info = plugin.parameters()[static_cast<size_t>(index)];
    std::fprintf(out, "%s: %s = %g [%s]\n", source, info.name.c_str(),
                 static_cast<double>(slot.parameter(static_cast<uint32_t>(index))), shownValue(info).c_str());
    std::fflush(out);
}

} // namespace qorfx::live
