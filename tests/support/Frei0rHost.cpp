#include "tests/support/Frei0rHost.h"

#include <cstdlib>

namespace qorfx::test {

Frei0rModule::~Frei0rModule() {
    deinit();
}

std::string Frei0rModule::load(const std::string& path) {
    std::string error;
    if (!library.open(path, error)) {
        return error;
    }
    if (!entries.find([this](const char* name) { return library.symbol(name); })) {
        return "'" + path + "' lacks a frei0r entry point";
    }
    if (entries.init() != 1) {
        return "f0r_init of '" + path + "' failed";
    }
    initialised = true;
    return "";
}

void Frei0rModule::deinit() {
    if (initialised) {
        entries.deinit();
        initialised = false;
    }
}

frei0r::PluginInfo Frei0rModule::info() const {
    frei0r::PluginInfo info{};
    entries.getPluginInfo(&info);
    return info;
}

frei0r::ParamInfo Frei0rModule::paramInfo(int index) const {
    frei0r::ParamInfo info{};
    entries.getParamInfo(&info, index);
    return info;
}

int Frei0rModule::find(const std::string& name) const {
    for (int i = 0; i < info().numParams; ++i) {
        if (paramInfo(i).name == name) {
            return i;
        }
    }
    return -1;
}

frei0r::Instance Frei0rModule::construct(unsigned width, unsigned height) const {
    return entries.construct(width, height);
}

void Frei0rModule::destruct(frei0r::Instance instance) const {
    entries.destruct(instance);
}

void Frei0rModule::setDouble(frei0r::Instance instance, int index, double value) const {
    entries.setParamValue(instance, &value, index);
}

void Frei0rModule::setText(frei0r::Instance instance, int index, const char* text) const {
    // The value points to the text's pointer.
    entries.setParamValue(instance, &text, index);
}

double Frei0rModule::getDouble(frei0r::Instance instance, int index) const {
    double value = -1.0;
    entries.getParamValue(instance, &value, index);
    return value;
}

std::string Frei0rModule::getText(frei0r::Instance instance, int index) const {
    const char* text = nullptr;
    entries.getParamValue(instance, &text, index);
    return text != nullptr ? text : "<null>";
}

void Frei0rModule::update(frei0r::Instance instance, double time, const uint32_t* in, uint32_t* out) const {
    entries.update(instance, time, in, out);
}

Frei0rFilter::Frei0rFilter(const Frei0rModule& module, unsigned width, unsigned height)
    : module(module), instance(module.construct(width, height)), pixels(static_cast<size_t>(width) * height) {}

Frei0rFilter::~Frei0rFilter() {
    if (instance != nullptr) {
        module.destruct(instance);
    }
}

std::string Frei0rFilter::set(const std::string& setting) {
    const size_t equals = setting.find('=');
    const int index = equals == std::string::npos ? -1 : module.find(setting.substr(0, equals));
    if (index < 0) {
        return "no parameter for '" + setting + "'";
    }
    const std::string value = setting.substr(equals + 1);
    if (module.paramInfo(index).type == frei0r::kString) {
        module.setText(instance, index, value.c_str());
    } else {
        module.setDouble(instance, index, std::strtod(value.c_str(), nullptr));
    }
    return "";
}

std::vector<uint32_t> Frei0rFilter::update(double time, const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out(pixels, 0);
    module.update(instance, time, in.data(), out.data());
    return out;
}

} // namespace qorfx::test
