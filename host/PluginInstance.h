#pragma once

#include "host/PluginModule.h"

#include <string>

namespace qorfx::host {

// The picture handed to the plug-in: a GL texture whose used size may be smaller than its
// allocated size.
struct InputFrame {
    uint32_t texture = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t hardwareWidth = 0;
    uint32_t hardwareHeight = 0;
};

// One effect slot: an instance made with instantiate (18) in the current GL context.
class PluginInstance {
  public:
    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();

    bool instantiate(const PluginModule& module, uint32_t width, uint32_t height, std::string& error);
    void deinstantiate();

    bool setParameter(uint32_t index, float value);
    float parameter(uint32_t index) const;
    std::string display(uint32_t index) const;
    bool setBeatInfo(float bpm, float barPhase);
    // False, sending nothing, to a plug-in that does not take set time.
    bool setTime(double seconds);
    bool resize(uint32_t width, uint32_t height);
    // Enable capability (49); true when the plug-in took it.
    bool enableCapability(uint32_t code);
    // Renders one frame into hostFbo, which must be bound with the viewport set.
    bool process(const InputFrame& input, uint32_t hostFbo);

    void* id() const { return instance; }
    bool isLive() const { return instance != nullptr; }

  private:
    const PluginModule* owner = nullptr;
    void* instance = nullptr;
};

} // namespace qorfx::host
