#include "tools/qorfx-live/MidiShow.h"

#include "tools/qorfx-live/LiveControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qorfx::live {

using Kind = ShowCommand::Kind;

namespace {

void say(const std::string& text) {
    std::printf("midi: %s\n", text.c_str());
    std::fflush(stdout);
}

bool isClock(uint8_t status) {
    return status == 0xF2 || status >= 0xF8;
}

} // namespace

MidiShow::MidiShow(const host::PluginModule& plugin, std::string path, hosttool::Console& out)
    : module(plugin), mapPath(std::move(path)), console(out) {}

bool MidiShow::start(const std::string& mapFile, const std::string& port, hosttool::Failure& failure) {
    if (!mapFile.empty()) {
        if (!mappings.load(mapFile, module, failure)) {
            return false;
        }
        say("map " + hosttool::inQuotes(mapFile) + ", " + std::to_string(mappings.mappings().size()) + " controls");
    }
    if (!port.empty()) {
        if (!input.open(port, failure)) {
            return false;
        }
        say("listening on " + input.port());
    }
    return true;
}

void MidiShow::take(MidiClock& clock, const host::PluginInstance& instance, std::vector<ShowCommand>& commands) {
    if (!input.isOpen()) {
        return;
    }
    MidiRing& ring = input.ring();
    MidiMessage message;
    // At most a ring's worth a frame: a sender faster than the frames cannot hold one up.
    for (uint32_t taken = 0; taken < MidiRing::kCapacity && ring.pop(message); ++taken) {
        handle(message, clock, instance, commands);
    }
    finishFrame(commands);
    if (ring.takeDropped() > 0 && !droppedSaid) {
        console.warning("midi: more messages than the show takes between two frames; some were dropped (said once)");
        droppedSaid = true;
    }
}

void MidiShow::take(const std::vector<MidiMessage>& messages, MidiClock& clock, const host::PluginInstance& instance,
                    std::vector<ShowCommand>& commands) {
    for (const MidiMessage& message : messages) {
        handle(message, clock, instance, commands);
    }
    finishFrame(commands);
}

void MidiShow::finishFrame(std::vector<ShowCommand>& commands) {
    for (const auto& [parameter, value] : pending) {
        commands.push_back(makeCommand(Kind::Set, Source::Midi, parameter, value));
    }
    pending.clear();
}

void MidiShow::handle(const MidiMessage& message, MidiClock& clock, const host::PluginInstance& instance,
                      std::vector<ShowCommand>& commands) {
    const uint8_t status = message.bytes[0];
    if (isClock(status)) {
        clock.take(message);
        return;
    }
    if (message.size < 3) {
        return;
    }
    const uint8_t type = status & 0xF0;
    const int channel = status & 0x0F;
    const int number = message.bytes[1] & 0x7F;
    const int value = message.bytes[2] & 0x7F;
    if (type == 0xB0) {
        control({{false, channel, number}, value}, instance, commands);
    } else if (type == 0x90 || type == 0x80) {
        control({{true, channel, number}, type == 0x90 ? value : 0}, instance, commands);
    }
}

double MidiShow::position(int parameter, const host::PluginInstance& instance) const {
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(parameter)];
    const auto found = pending.find(parameter);
    const float value = found != pending.end() ? found->second : instance.parameter(info.index);
    if (!info.elements.empty()) {
        return info.elements.size() < 2 ? 0.0
                                        : static_cast<double>(nearestElement(info, value)) /
                                              static_cast<double>(info.elements.size() - 1);
    }
    return info.maximum > info.minimum ? (value - info.minimum) / (info.maximum - info.minimum) : 0.0;
}

void MidiShow::control(const Control& c, const host::PluginInstance& instance, std::vector<ShowCommand>& commands) {
    if (learning >= 0 && (!c.control.note || c.value > 0)) {
        learnFrom(c.control);
        return;
    }
    const int parameter = mappings.parameterOf(c.control);
    if (parameter < 0) {
        return;
    }
    const host::ParameterInfo& info = module.parameters()[static_cast<size_t>(parameter)];
    if (info.type == ffgl::kTypeEvent || info.type == ffgl::kTypeBoolean) {
        const bool down = c.control.note ? c.value > 0 : c.value >= 64;
        const bool wasDown = std::exchange(held[parameter], down);
        if (info.type == ffgl::kTypeEvent && down && (c.control.note || !wasDown)) {
            commands.push_back(makeCommand(Kind::Press, Source::Midi, parameter));
        } else if (info.type == ffgl::kTypeBoolean && c.control.note && down) {
            pending[parameter] = position(parameter, instance) >= 0.5 ? 0.0f : 1.0f;
        } else if (info.type == ffgl::kTypeBoolean && !c.control.note) {
            pending[parameter] = down ? 1.0f : 0.0f;
        }
        return;
    }
    const double to = c.value / 127.0;
    if (!takeovers[parameter].moves(to, position(parameter, instance))) {
        return;
    }
    if (!info.elements.empty()) {
        const auto at = static_cast<size_t>(std::lround(to * static_cast<double>(info.elements.size() - 1)));
        pending[parameter] = info.elements[at].value;
    } else {
        pending[parameter] = static_cast<float>(info.minimum + to * (info.maximum - info.minimum));
    }
}

void MidiShow::learnFrom(const MidiControl& control) {
    mappings.assign(control, learning);
    takeovers.erase(learning);
    const std::string& name = module.parameters()[static_cast<size_t>(learning)].name;
    learning = kNotLearning;
    hosttool::Failure failure;
    if (mappings.save(mapPath, module, failure)) {
        say("learned " + name + ": " + describe(control) + ", saved in " + hosttool::inQuotes(mapPath));
    } else {
        say("learned " + name + ": " + describe(control));
        console.warning("midi: " + failure.message + " (the mapping holds until the show ends)");
    }
}

bool MidiShow::forget(int parameter, hosttool::Failure& failure) {
    if (!mappings.forget(parameter)) {
        return hosttool::fail(failure, hosttool::ExitCode::Usage,
                              module.parameters()[static_cast<size_t>(parameter)].name + " has no MIDI control");
    }
    takeovers.erase(parameter);
    return mappings.save(mapPath, module, failure);
}

bool MidiShow::choosePort(const std::string& port, hosttool::Failure& failure) {
    if (!input.open(port, failure)) {
        return false;
    }
    say("listening on " + input.port());
    return true;
}

void MidiShow::refreshPorts() {
    std::string problems;
    known = midiPorts(problems);
}

} // namespace qorfx::live
