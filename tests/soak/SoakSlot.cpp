#include "tests/soak/SoakSlot.h"

#include <GL/glew.h>

namespace qorfx::soak {

namespace {

constexpr uint32_t kSizes[][2] = {{64, 36},   {160, 90},  {320, 180}, {96, 96},
                                  {200, 120}, {427, 240}, {48, 64}};

} // namespace

SoakSlot::SoakSlot(const host::PluginModule& owner, std::mt19937& generator)
    : module(owner), random(generator) {
    for (const host::ParameterInfo& parameter : module.parameters()) {
        values.push_back(parameter.defaultValue);
    }
    mixIndex = module.findParameter("Mix");
}

void SoakSlot::pickSize() {
    const auto& size = kSizes[random() % (sizeof kSizes / sizeof kSizes[0])];
    width = size[0];
    height = size[1];
}

bool SoakSlot::open(std::string& error) {
    pickSize();
    if (!target.create(width, height)) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " host framebuffer";
        return false;
    }
    if (!instance.instantiate(module, width, height, error)) {
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (!setParameter(i, values[i], error)) {
            return false;
        }
    }
    return true;
}

void SoakSlot::close() {
    instance.deinstantiate();
    target.release();
}

bool SoakSlot::setParameter(size_t index, float value, std::string& error) {
    values[index] = value;
    if (!instance.setParameter(static_cast<uint32_t>(index), value)) {
        error =
            "set parameter '" + module.parameters()[index].name + "' to " + std::to_string(value) + " failed";
        return false;
    }
    return true;
}

bool SoakSlot::changeParameter(std::string& error) {
    const size_t index = random() % values.size();
    if (static_cast<int>(index) == mixIndex) {
        return true; // "Mix" follows the bypass stretches
    }
    const host::ParameterInfo& parameter = module.parameters()[index];
    float value = std::uniform_real_distribution<float>(parameter.minimum, parameter.maximum)(random);
    if (!parameter.elements.empty()) {
        value = parameter.elements[random() % parameter.elements.size()].value;
    } else if (parameter.type == ffgl::kTypeBoolean || parameter.type == ffgl::kTypeEvent) {
        value = static_cast<float>(random() % 2);
    }
    return setParameter(index, value, error);
}

bool SoakSlot::resize(std::string& error) {
    pickSize();
    if (!target.create(width, height)) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " host framebuffer";
        return false;
    }
    if (!instance.resize(width, height)) {
        error = "resize to " + std::to_string(width) + "x" + std::to_string(height) + " failed";
        return false;
    }
    return true;
}

bool SoakSlot::frame(const host::InputFrame& input, std::string& error) {
    if (random() % 4 == 0 && !changeParameter(error)) {
        return false;
    }
    if (random() % 6 == 0 && !resize(error)) {
        return false;
    }
    if (mixIndex >= 0) {
        if (bypassFrames == 0 && random() % 60 == 0) {
            bypassFrames = 5 + static_cast<int>(random() % 40);
            if (!setParameter(static_cast<size_t>(mixIndex), 0.0f, error)) {
                return false;
            }
        } else if (bypassFrames > 0 && --bypassFrames == 0) {
            if (!setParameter(static_cast<size_t>(mixIndex), 1.0f, error)) {
                return false;
            }
        }
    }
    target.bind();
    if (!instance.process(input, target.fbo())) {
        error = "process (17) at " + std::to_string(width) + "x" + std::to_string(height) + " failed";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

} // namespace qorfx::soak
