// One effect slot of the soak host: an instance of a module, the framebuffer it draws into, and
// the slot's own course of parameter changes, resizes and bypass stretches.
#pragma once

#include "host/HostGl.h"
#include "host/PluginInstance.h"

#include <random>
#include <string>
#include <vector>

namespace qorfx::soak {

class SoakSlot {
  public:
    SoakSlot(const host::PluginModule& module, std::mt19937& random);

    // Instantiates at a random size with the slot's current values. False with `error` set.
    bool open(std::string& error);
    void close();
    // One host frame: maybe a parameter change, a resize or the start or end of a bypass stretch,
    // then process (17). False with `error` set when a call fails.
    bool frame(const host::InputFrame& input, std::string& error);
    bool isOpen() const { return instance.isLive(); }
    const std::string& moduleName() const { return module.identity().name; }

  private:
    bool setParameter(size_t index, float value, std::string& error);
    bool changeParameter(std::string& error);
    bool resize(std::string& error);
    void pickSize();

    const host::PluginModule& module;
    std::mt19937& random;
    host::PluginInstance instance;
    host::HostFramebuffer target;
    std::vector<float> values; // what this host last set, re-sent after each instantiation
    int mixIndex = -1;
    int bypassFrames = 0; // frames left in the current bypass stretch
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace qorfx::soak
