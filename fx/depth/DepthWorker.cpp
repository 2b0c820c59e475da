// The depth analyser's worker: runs the network on handed-over frames and publishes pictures.
#include "fx/core/LogChannel.h"
#include "fx/depth/Depth.h"
#include "fx/net/Net.h"
#include "platform/FloatEnvironment.h"
#include "platform/ThreadName.h"

#include <system_error>

namespace fx {

namespace {

bool hasShape(const NetModel& model, int32_t tensor, int32_t channels) {
    if (tensor < 0 || tensor >= model.tensorCount) {
        return false;
    }
    const TensorShape& shape = model.tensors[tensor];
    return shape.n == 1 && shape.h == kDepthSide && shape.w == kDepthSide && shape.c == channels;
}

// The worker writes a 224x224 RGB input and reads 224x224 outputs: a model of any other shape
// would be read and written out of bounds, so it counts as failing to load.
bool loadDepthModel(Net& net, const NetModel& model) {
    if (!hasShape(model, model.input, 3) || !hasShape(model, model.output, 1)) {
        return false;
    }
    return net.load(model) && net.isLoaded();
}

// Read-back rows are bottom first, network rows top first; alpha is ignored.
void fillInput(const std::vector<uint8_t>& frame, float* input) {
    for (int32_t y = 0; y < kDepthSide; ++y) {
        const uint8_t* row = frame.data() + static_cast<size_t>(kDepthSide - 1 - y) * kDepthSide * 4;
        float* out = input + static_cast<size_t>(y) * kDepthSide * 3;
        for (int32_t x = 0; x < kDepthSide; ++x) {
            out[x * 3 + 0] = static_cast<float>(row[x * 4 + 0]) / 255.0f;
            out[x * 3 + 1] = static_cast<float>(row[x * 4 + 1]) / 255.0f;
            out[x * 3 + 2] = static_cast<float>(row[x * 4 + 2]) / 255.0f;
        }
    }
}

} // namespace

WorkerSeams& depthWorkerSeams() {
    static WorkerSeams seams;
    return seams;
}

bool Depth::startWorker() {
    if (!depthWorkerSeams().mayStartThread()) {
        return false;
    }
    try {
        worker = std::thread(&Depth::workerMain, this);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void Depth::workerMain() {
    platform::nameCurrentThread("qorfx-depth");
    // Pictures are prepared and results read in one environment whatever the host thread's, which
    // Linux passes on to the threads it starts and Windows does not.
    const platform::StandardFloatEnvironment floats;
    try {
        workerBody();
    } catch (...) {
        log("depth analysis stopped (exception)");
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
    }
}

void Depth::workerBody() {
    Net net;
    if (!loadDepthModel(net, model)) {
        log("depth model failed to load");
        return;
    }
    std::vector<uint8_t> picture(static_cast<size_t>(kDepthPixels));
    std::vector<float> scratch(static_cast<size_t>(kDepthPixels));
    std::vector<uint8_t> frame;

    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || pending; });
        if (stop) {
            break;
        }
        frame.swap(frameBytes);
        pending = false;
        busy = true;
        lock.unlock();

        depthWorkerSeams().runBeforeFrame();
        fillInput(frame, net.inputData());
        net.run();
        normaliseDepth(net.outputData(), scratch.data(), smoothed, picture.data());

        lock.lock();
        resultBytes.assign(picture.begin(), picture.end());
        ++resultCount;
        busy = false;
    }
}

} // namespace fx
