// OSC over UDP (liblo's server thread): "/qorfx/<parameter name> f" sets a parameter by its host
// name, "/qorfx/press/<name>" presses a button, "/qorfx/bpm f" sets the tempo, "/qorfx/preset s"
// switches to a preset of the preset folder. Changes go to the render thread through a
// CommandQueue; anything not understood is reported once per kind on the console and changes nothing.
#pragma once

#include "host/PluginModule.h"
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/Failure.h"
#include "tools/qorfx-live/CommandQueue.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qorfx::live {

// What one OSC message asks for: a command, or the refusal to say, once for each `kind` of refusal.
struct OscReading {
    ShowCommand command;
    std::string kind;
    std::string refusal; // empty: the command
};
OscReading readOscMessage(const std::string& path, const std::string& types,
                          const std::vector<double>& numbers, const std::string& text,
                          const std::vector<host::ParameterInfo>& parameters);

class OscListener {
  public:
    OscListener() = default;
    OscListener(const OscListener&) = delete;
    OscListener& operator=(const OscListener&) = delete;
    ~OscListener();

    // Listens on `port` (0: a free port the system picks) on every interface.
    bool start(int port, const std::vector<host::ParameterInfo>& parameters, CommandQueue& queue,
               hosttool::Console& console, hosttool::Failure& failure);
    int port() const { return boundPort; }
    void stop();

    // One message, as liblo hands it over (on its thread). Public for liblo's C callback.
    void receive(const std::string& path, const std::string& types, const std::vector<double>& numbers,
                 const std::string& text = {});
    // A packet liblo could not read.
    void malformed(const std::string& reason);

  private:
    // Says `message` once for each `key`.
    void reportOnce(const std::string& key, const std::string& message);
    void push(const ShowCommand& command);

    void* server = nullptr; // lo_server_thread
    int boundPort = 0;
    std::vector<host::ParameterInfo> parameters; // a copy: the listener's thread reads it
    CommandQueue* queue = nullptr;
    hosttool::Console* console = nullptr;
    std::mutex reportedMutex;
    std::set<std::string> reported;
};

} // namespace qorfx::live
