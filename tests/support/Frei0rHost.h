// A frei0r test host: loads a built filter module and drives it only through the frei0r entry
// points, with the record layouts real hosts use. Frames are RGBA8888, top row first.
#pragma once

#include "frei0r/HostEntryPoints.h"
#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorfx::test {

class Frei0rModule {
  public:
    Frei0rModule() = default;
    Frei0rModule(const Frei0rModule&) = delete;
    Frei0rModule& operator=(const Frei0rModule&) = delete;
    ~Frei0rModule();

    // Opens the module and runs f0r_init; "" on success, else the reason.
    std::string load(const std::string& path);
    frei0r::PluginInfo info() const;
    frei0r::ParamInfo paramInfo(int index) const;
    // The parameter's index by name, -1 for none.
    int find(const std::string& name) const;

    frei0r::Instance construct(unsigned width, unsigned height) const;
    void destruct(frei0r::Instance instance) const;
    void setDouble(frei0r::Instance instance, int index, double value) const;
    void setText(frei0r::Instance instance, int index, const char* text) const;
    double getDouble(frei0r::Instance instance, int index) const;
    std::string getText(frei0r::Instance instance, int index) const;
    void update(frei0r::Instance instance, double time, const uint32_t* in, uint32_t* out) const;
    // f0r_deinit, as a host does when it unloads.
    void deinit();

  private:
    platform::DynamicLibrary library;
    bool initialised = false;
    frei0r::HostEntryPoints entries;
};

// One instance and its frames: `name=value` settings as a host's command line gives them (a
// number for doubles and bools, text for strings).
class Frei0rFilter {
  public:
    Frei0rFilter(const Frei0rModule& module, unsigned width, unsigned height);
    ~Frei0rFilter();
    Frei0rFilter(const Frei0rFilter&) = delete;
    Frei0rFilter& operator=(const Frei0rFilter&) = delete;

    bool ok() const { return instance != nullptr; }
    // "" on success, else what is wrong with the setting.
    std::string set(const std::string& setting);
    std::vector<uint32_t> update(double time, const std::vector<uint32_t>& in);
    frei0r::Instance handle() const { return instance; }

  private:
    const Frei0rModule& module;
    frei0r::Instance instance;
    size_t pixels;
};

} // namespace qorfx::test
