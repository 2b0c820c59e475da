#include "tools/qorfx-live/OscListener.h"

#include <lo/lo.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace qorfx::live {

namespace {

const std::string kPrefix = "/qorfx/";
const std::string kPressPrefix = "/qorfx/press/";

// liblo's error handler has no user pointer; one listener runs at a time.
std::atomic<OscListener*> errorTarget{nullptr};
// What liblo said while the server was being made, before it has a listener to tell.
std::mutex startErrorMutex;
std::string startError;

void onLoError(int number, const char* message, const char* where) {
    if (OscListener* target = errorTarget.load()) {
        target->malformed(std::string(message != nullptr ? message : "unreadable") +
                          (where != nullptr ? std::string(" in ") + where : std::string()) +
                          " (liblo error " + std::to_string(number) + ")");
    } else {
        std::lock_guard<std::mutex> lock(startErrorMutex);
        startError = message != nullptr ? message : "";
    }
}

int onMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* user) {
    std::vector<double> numbers;
    std::string text;
    for (int i = 0; i < argc; ++i) {
        switch (types[i]) {
        case LO_STRING:
        case LO_SYMBOL:
            text = &argv[i]->s;
            break;
        case LO_FLOAT:
            numbers.push_back(argv[i]->f);
            break;
        case LO_DOUBLE:
            numbers.push_back(argv[i]->d);
            break;
        case LO_INT32:
            numbers.push_back(argv[i]->i);
            break;
        case LO_INT64:
            numbers.push_back(static_cast<double>(argv[i]->h));
            break;
        default:
            break;
        }
    }
    static_cast<OscListener*>(user)->receive(path, types, numbers, text);
    return 0;
}

} // namespace

namespace {

int findParameter(const std::vector<host::ParameterInfo>& parameters, const std::string& name) {
    for (const auto& info : parameters) {
        if (info.name == name) {
            return static_cast<int>(info.index);
        }
    }
    return -1;
}

OscReading refused(std::string kind, std::string refusal) {
    OscReading reading;
    reading.kind = std::move(kind);
    reading.refusal = std::move(refusal);
    return reading;
}

OscReading accepted(ShowCommand::Kind kind, int parameter = -1, double value = 0.0, std::string name = {}) {
    OscReading reading;
    reading.command = makeCommand(kind, Source::Osc, parameter, value, std::move(name));
    return reading;
}

// /qorfx/<name> and /qorfx/press/<name>.
OscReading readParameterMessage(const std::string& path, const std::string& types, bool oneNumber,
                                double number, const std::vector<host::ParameterInfo>& parameters) {
    const bool press = path.rfind(kPressPrefix, 0) == 0;
    const std::string name = path.substr(press ? kPressPrefix.size() : kPrefix.size());
    const int index = findParameter(parameters, name);
    if (index < 0) {
        return refused("unknown " + name, "unknown parameter '" + name + "' in " + path);
    }
    if (press) {
        const uint32_t type = parameters[static_cast<size_t>(index)].type;
        if (type != ffgl::kTypeEvent && type != ffgl::kTypeBoolean) {
            return refused("not a button " + name, "'" + name + "' is not a button, in " + path);
        }
        return accepted(ShowCommand::Kind::Press, index);
    }
    if (!oneNumber) {
        return refused(path + " " + types, path + " wants one number, got '" + types + "'");
    }
    return accepted(ShowCommand::Kind::Set, index, number);
}

} // namespace

OscReading readOscMessage(const std::string& path, const std::string& types,
                          const std::vector<double>& numbers, const std::string& text,
                          const std::vector<host::ParameterInfo>& parameters) {
    const bool oneNumber = numbers.size() == 1 && types.size() == 1 && std::isfinite(numbers[0]);
    if (path == kPrefix + "preset") {
        if (types != "s" || text.empty()) {
            return refused(path + " " + types, path + " wants one name, got '" + types + "'");
        }
        return accepted(ShowCommand::Kind::LoadPreset, -1, 0.0, text);
    }
    if (path == kPrefix + "reinstantiate") {
        if (!types.empty()) {
            return refused(path + " " + types, path + " takes no arguments, got '" + types + "'");
        }
        return accepted(ShowCommand::Kind::Reinstantiate);
    }
    if (path == kPrefix + "bpm") {
        if (!oneNumber) {
            return refused(path + " " + types, path + " wants one number, got '" + types + "'");
        }
        return accepted(ShowCommand::Kind::Bpm, -1, numbers[0]);
    }
    if (path.rfind(kPrefix, 0) != 0) {
        return refused("address " + path, "address " + path + " is not under " + kPrefix);
    }
    return readParameterMessage(path, types, oneNumber, oneNumber ? numbers[0] : 0.0, parameters);
}

OscListener::~OscListener() {
    stop();
}

bool OscListener::start(int port, const std::vector<host::ParameterInfo>& list, CommandQueue& target,
                        hosttool::Console& out, hosttool::Failure& failure) {
    parameters = list;
    queue = &target;
    console = &out;
    {
        std::lock_guard<std::mutex> lock(startErrorMutex);
        startError.clear();
    }
    const std::string portText = std::to_string(port);
    lo_server_thread thread =
        lo_server_thread_new_with_proto(port == 0 ? nullptr : portText.c_str(), LO_UDP, &onLoError);
    if (thread == nullptr) {
        std::lock_guard<std::mutex> lock(startErrorMutex);
        return hosttool::fail(failure, hosttool::ExitCode::Usage,
                              "--osc " + portText + ": cannot listen on UDP port " + portText + ": " +
                                  (startError.empty() ? std::string("in use, or not allowed") : startError));
    }
    server = thread;
    boundPort = lo_server_thread_get_port(thread);
    lo_server_thread_add_method(thread, nullptr, nullptr, &onMessage, this);
    errorTarget = this;
    if (lo_server_thread_start(thread) != 0) {
        stop();
        return hosttool::fail(failure, hosttool::ExitCode::Internal, "cannot start the OSC listener thread");
    }
    return true;
}

void OscListener::stop() {
    if (server != nullptr) {
        auto* thread = static_cast<lo_server_thread>(server);
        lo_server_thread_stop(thread);
        lo_server_thread_free(thread);
        server = nullptr;
    }
    OscListener* self = this;
    errorTarget.compare_exchange_strong(self, nullptr);
}

void OscListener::reportOnce(const std::string& key, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (!reported.insert(key).second) {
            return;
        }
    }
    console->warning("osc: " + message + " (ignored; said once)");
}

void OscListener::malformed(const std::string& reason) {
    reportOnce("malformed", "a packet that is not OSC: " + reason);
}

void OscListener::receive(const std::string& path, const std::string& types,
                          const std::vector<double>& numbers, const std::string& text) {
    const OscReading reading = readOscMessage(path, types, numbers, text, parameters);
    if (reading.refusal.empty()) {
        push(reading.command);
    } else {
        reportOnce(reading.kind, reading.refusal);
    }
}

void OscListener::push(const ShowCommand& command) {
    if (!queue->push(command)) {
        reportOnce("flood", "more messages than the show takes in a frame; some were dropped");
    }
}

} // namespace qorfx::live
