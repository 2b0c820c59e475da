#include "tools/qorfx-live/MidiInput.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <chrono>
#include <iostream>
#include <sstream>

#include <unistd.h>
#include <utility>

namespace qorfx::live {

namespace {

// JACK 2 keeps a client's socket under its name alone, whatever the server: two shows (or a show and
// a test's) with one name would take each other's. The process id tells them apart.
std::string clientName() {
    return "qorfx-live-" + std::to_string(getpid());
}

struct System {
    RtMidi::Api api;
    const char* word;
};
constexpr System kSystems[] = {{RtMidi::LINUX_ALSA, "alsa"}, {RtMidi::UNIX_JACK, "jack"}};

// JACK's and ALSA's libraries speak on stderr when there is no server or sequencer; RtMidi says the
// same, which is what is told.
void quietly(const char*) {}
void quietlyAlsa(const char*, int, const char*, int, const char*, ...) {}

void noteProblem(RtMidiError::Type type, const std::string& text, void* user) {
    if (type != RtMidiError::DEBUG_WARNING) {
        auto* problem = static_cast<std::string*>(user);
        *problem = text;
    }
}

// An input on `system`, asked nothing yet; null, with the reason, when it cannot be made.
std::unique_ptr<RtMidiIn> makeInput(const System& system, std::string& problem) {
    jack_set_error_function(&quietly);
    jack_set_info_function(&quietly);
    snd_lib_error_set_handler(&quietlyAlsa);
    // Before its error callback can be set, RtMidi writes its reasons to std::cerr: taken from there.
    std::ostringstream said;
    std::streambuf* const cerr = std::cerr.rdbuf(said.rdbuf());
    std::unique_ptr<RtMidiIn> input;
    try {
        input = std::make_unique<RtMidiIn>(system.api, clientName());
    } catch (const RtMidiError& error) {
        problem = error.getMessage();
    }
    std::cerr.rdbuf(cerr);
    if (input) {
        input->setErrorCallback(&noteProblem, &problem);
        if (problem.empty() && said.str().find_first_not_of(" \n") != std::string::npos) {
            problem = said.str().substr(said.str().find_first_not_of(" \n"));
            problem = problem.substr(0, problem.find_last_not_of(" \n") + 1);
        }
    }
    return input;
}

void onMessage(double, std::vector<unsigned char>* bytes, void* user) {
    if (bytes == nullptr || bytes->empty() || bytes->size() > 3) {
        return;
    }
    MidiMessage message;
    message.nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    message.size = static_cast<uint8_t>(bytes->size());
    for (size_t i = 0; i < bytes->size(); ++i) {
        message.bytes[i] = (*bytes)[i];
    }
    static_cast<MidiRing*>(user)->push(message);
}

} // namespace

struct MidiInput::Port {
    std::string problem; // before the input, which reports into it
    std::unique_ptr<RtMidiIn> in;
};

std::vector<std::string> midiPorts(std::string& problems) {
    std::vector<std::string> ports;
    for (const System& system : kSystems) {
        std::string problem;
        const std::unique_ptr<RtMidiIn> input = makeInput(system, problem);
        const unsigned count = input ? input->getPortCount() : 0;
        for (unsigned i = 0; i < count; ++i) {
            ports.push_back(std::string(system.word) + ": " + input->getPortName(i));
        }
        if (count == 0 && !problem.empty()) {
            problems += (problems.empty() ? "" : "; ") + std::string(system.word) + ": " + problem;
        }
    }
    return ports;
}

MidiInput::MidiInput() : messages(std::make_unique<MidiRing>()) {}

MidiInput::~MidiInput() {
    close();
}

bool MidiInput::isOpen() const {
    return input != nullptr;
}

void MidiInput::close() {
    if (input) {
        input->in->closePort();
        input.reset();
    }
    opened.clear();
}

bool MidiInput::open(const std::string& wanted, hosttool::Failure& failure) {
    close();
    std::string problems;
    const std::vector<std::string> ports = midiPorts(problems);
    std::vector<std::string> matches;
    for (const std::string& port : ports) {
        if (port == wanted || port.substr(port.find(": ") + 2) == wanted) {
            matches = {port};
            break;
        }
        if (port.find(wanted) != std::string::npos) {
            matches.push_back(port);
        }
    }
    if (matches.size() != 1) {
        std::string known;
        for (const std::string& port : ports) {
            known += (known.empty() ? "" : ", ") + hosttool::inQuotes(port);
        }
        const std::string why = matches.empty() ? "no MIDI port is named so" : "more than one MIDI port is named so";
        return hosttool::fail(failure, hosttool::ExitCode::Usage,
                              "--midi " + hosttool::inQuotes(wanted) + ": " + why + " (ports: " +
                                  (known.empty() ? "none" : known) + (problems.empty() ? "" : "; " + problems) + ")");
    }
    const std::string& port = matches.front();
    const std::string word = port.substr(0, port.find(": "));
    const std::string name = port.substr(word.size() + 2);
    auto made = std::make_unique<Port>();
    for (const System& system : kSystems) {
        if (word == system.word) {
            made->in = makeInput(system, made->problem);
        }
    }
    // The same port may sit at another number by now: looked up again on this input.
    const unsigned count = made->in ? made->in->getPortCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        if (made->in->getPortName(i) == name) {
            made->in->ignoreTypes(true, false, true);
            made->in->setCallback(&onMessage, messages.get());
            made->in->openPort(i, "in");
            if (made->in->isPortOpen() && made->problem.empty()) {
                input = std::move(made);
                opened = port;
                return true;
            }
        }
    }
    return hosttool::fail(failure, hosttool::ExitCode::Usage,
                          "--midi " + hosttool::inQuotes(wanted) + ": cannot open " + hosttool::inQuotes(port) +
                              (made->problem.empty() ? std::string() : ": " + made->problem));
}

} // namespace qorfx::live
