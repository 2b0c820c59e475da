#include "tools/qorfx-live/LiveControls.h"

#include <algorithm>
#include <cmath>

namespace qorfx::live {

namespace {

constexpr uint32_t kTypeFile = 14;

// The element nearest to `value`.
size_t nearestElement(const host::ParameterInfo& info, float value) {
    size_t best = 0;
    for (size_t e = 1; e < info.elements.size(); ++e) {
        if (std::fabs(info.elements[e].value - value) < std::fabs(info.elements[best].value - value)) {
            best = e;
        }
    }
    return best;
}

bool isButton(const host::ParameterInfo& info) {
    return info.type == ffgl::kTypeEvent;
}

} // namespace

LiveControls::LiveControls(const host::PluginModule& plugin, host::PluginInstance& slot, std::FILE* output)
    : module(plugin), instance(slot), out(output) {
    select(1);
}

bool LiveControls::takesNumbers(size_t index) const {
    const uint32_t type = module.parameters()[index].type;
    return type != ffgl::kTypeText && type != kTypeFile;
}

void LiveControls::select(int direction) {
    const auto count = static_cast<int>(module.parameters().size());
    for (int tried = 0, at = selection; tried < count; ++tried) {
        at = ((at + direction) % count + count) % count;
        if (takesNumbers(static_cast<size_t>(at))) {
            selection = at;
            return;
        }
    }
}

void LiveControls::change(int direction, bool fine) {
    if (selection < 0) {
        return;
    }
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(selection)];
    const float value = instance.parameter(static_cast<uint32_t>(selection));
    if (isButton(info)) {
        if (direction > 0) {
            press(selection, "key");
        }
    } else if (!info.elements.empty()) {
        stepElement(direction);
    } else if (info.type == ffgl::kTypeBoolean) {
        set(selection, direction > 0 ? 1.0f : 0.0f, "key");
    } else {
        const float step = (info.maximum - info.minimum) * (fine ? kFineStep : kStep);
        set(selection, value + static_cast<float>(direction) * step, "key");
    }
}

void LiveControls::stepElement(int direction) {
    if (selection < 0) {
        return;
    }
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(selection)];
    if (info.elements.empty()) {
        change(direction, false);
        return;
    }
    const size_t at = nearestElement(info, instance.parameter(static_cast<uint32_t>(selection)));
    const size_t next = direction > 0 ? std::min(at + 1, info.elements.size() - 1) : (at == 0 ? 0 : at - 1);
    set(selection, info.elements[next].value, "key");
}

void LiveControls::set(int index, float value, const char* source) {
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(index)];
    instance.setParameter(static_cast<uint32_t>(index), std::clamp(value, info.minimum, info.maximum));
    report(index, source);
}

void LiveControls::press(int index, const char* source) {
    instance.setParameter(static_cast<uint32_t>(index), 1.0f);
    pressed.push_back(index);
    std::fprintf(out, "%s: %s pressed\n", source,
                 module.parameters()[static_cast<size_t>(index)].name.c_str());
    std::fflush(out);
}

bool LiveControls::pressFirstEvent(const char* source) {
    for (const auto& info : module.parameters()) {
        if (isButton(info)) {
            press(static_cast<int>(info.index), source);
            return true;
        }
    }
    return false;
}

void LiveControls::endFrame() {
    for (const int index : pressed) {
        instance.setParameter(static_cast<uint32_t>(index), 0.0f);
    }
    pressed.clear();
}

std::string LiveControls::shownValue(const host::ParameterInfo& info) const {
    // As hosts show an option: its element's name, not the plug-in's text for the number.
    if (!info.elements.empty()) {
        return info.elements[nearestElement(info, instance.parameter(info.index))].name;
    }
    return instance.display(info.index);
}

void LiveControls::report(int index, const char* source) const {
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(index)];
    std::fprintf(out, "%s: %s = %g [%s]\n", source, info.name.c_str(),
                 static_cast<double>(instance.parameter(static_cast<uint32_t>(index))),
                 shownValue(info).c_str());
    std::fflush(out);
}

std::vector<PanelLine> LiveControls::panelLines(const std::string& header) const {
    size_t nameWidth = 0;
    for (const auto& info : module.parameters()) {
        nameWidth = std::max(nameWidth, info.name.size());
    }
    std::vector<PanelLine> lines = {{header, false}};
    for (const auto& info : module.parameters()) {
        std::string text = info.name;
        text.resize(nameWidth + 2, ' ');
        text += shownValue(info);
        lines.push_back({text, static_cast<int>(info.index) == selection});
    }
    // Short lines, so that the panel fits a small window.
    for (const char* help : {"TAB SELECT  UP/DOWN CHANGE", "SHIFT FINE  LEFT/RIGHT OPTION",
                             "SPACE KEYFRAME  T TAP TEMPO", "B BEAT  H HIDE  ESC QUIT"}) {
        lines.push_back({help, false});
    }
    return lines;
}

} // namespace qorfx::live
