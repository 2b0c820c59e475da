#include "tests/frei0r/Frei0rReference.h"

#include "ffgl/FfglAbi.h"
#include "fx/core/StraightAlpha.h"
#include "host/HostGl.h"
#include "host/PluginInstance.h"
#include "host/PluginModule.h"
#include "tools/host-tool/media/SyntheticClip.h"

#include <cstring>

namespace qorfx::test {

Frei0rFrame clipFrame(int width, int height, double seconds) {
    hosttool::Picture picture;
    picture.resize(width, height);
    hosttool::drawSyntheticPicture(seconds, picture);
    Frei0rFrame frame(static_cast<size_t>(width) * height);
    std::memcpy(frame.data(), picture.rgba.data(), picture.rgba.size());
    return frame;
}

std::vector<Frei0rFrame> clipFrames(int width, int height, int count, double rate) {
    std::vector<Frei0rFrame> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(clipFrame(width, height, i / rate));
    }
    return frames;
}

std::vector<Frei0rFrame> frei0rFrames(const Frei0rModule& module, int width, int height,
                                      const std::vector<Frei0rFrame>& inputs, const std::function<double(int)>& time,
                                      const std::vector<std::string>& settings) {
    Frei0rFilter filter(module, static_cast<unsigned>(width), static_cast<unsigned>(height));
    std::vector<Frei0rFrame> frames;
    if (!filter.ok()) {
        return frames;
    }
    for (const std::string& s : settings) {
        if (!filter.set(s).empty()) {
            return frames;
        }
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        frames.push_back(filter.update(time(static_cast<int>(i)), inputs[i]));
    }
    return frames;
}

std::vector<Frei0rFrame> ffglFrames(const std::string& path, int width, int height,
                                    const std::vector<Frei0rFrame>& inputs, double rate,
                                    const std::vector<std::pair<std::string, float>>& settings,
                                    std::string& error) {
    host::PluginModule module;
    if (!module.load(path, error)) {
        return {};
    }
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    host::HostTexture texture;
    host::HostFramebuffer target;
    host::PluginInstance instance;
    if (!texture.create(w, h) || !target.create(w, h)) {
        error = "no host texture or framebuffer";
        return {};
    }
    target.bind();
    if (!instance.instantiate(module, w, h, error) || !instance.enableCapability(ffgl::kCapOfflineRendering)) {
        error = error.empty() ? "no offline rendering" : error;
        return {};
    }
    for (const auto& [name, value] : settings) {
        instance.setParameter(static_cast<uint32_t>(module.findParameter(name)), value);
    }
    std::vector<Frei0rFrame> frames;
    host::PixelsRgba8 texels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < inputs.size(); ++i) {
        fx::premultiplyFlipped(reinterpret_cast<const uint8_t*>(inputs[i].data()), width, height, texels.data());
        texture.upload(w, h, texels.data());
        target.bind();
        instance.setTime(static_cast<double>(i) / rate);
        if (!instance.process({texture.id(), w, h, w, h}, target.fbo())) {
            error = "processing failed";
            return {};
        }
        const host::PixelsRgba8 read = target.read();
        Frei0rFrame frame(inputs[i].size());
        fx::unpremultiplyFlipped(read.data(), width, height, reinterpret_cast<uint8_t*>(frame.data()));
        frames.push_back(std::move(frame));
    }
    instance.deinstantiate();
    texture.release();
    target.release();
    return frames;
}

} // namespace qorfx::test
