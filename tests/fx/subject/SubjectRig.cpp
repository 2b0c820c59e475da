#include "tests/fx/subject/SubjectRig.h"

#include "ffgl/InstanceRegistry.h"
#include "ffgl/PlugMain.h"
#include "fx/subject/SubjectWorkerSeams.h"
#include "fx/instance/FrameClock.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <thread>

namespace qorfx::test {

namespace {

std::atomic<int64_t> clockNanoseconds{2'000'000'000'000};

int64_t testClock() {
    return clockNanoseconds.load();
}

ffgl::Mixed pointerInput(const void* p) {
    ffgl::Mixed m{};
    m.ptr = const_cast<void*>(p);
    return m;
}

std::mutex publishedMutex;
std::vector<fx::SubjectInfo> publishedList;

std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateOpen = true;
bool gateTimedOut = false;
int gateEntered = 0;

} // namespace

void advanceTestClock(double seconds) {
    fx::setClockSource(&testClock);
    clockNanoseconds += static_cast<int64_t>(seconds * 1e9);
}

Picture flatPicture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Picture picture{width, height, {}};
    picture.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = r;
        picture.rgba[i + 1] = g;
        picture.rgba[i + 2] = b;
        picture.rgba[i + 3] = a;
    }
    return picture;
}

SubjectRig::SubjectRig(int32_t width, int32_t height) : outputWidth(width), outputHeight(height) {
    fx::setClockSource(&testClock);
    ffgl::Viewport viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    void* made = plugMain(ffgl::kInstantiateGL, pointerInput(&viewport), nullptr).ptr;
    if ((reinterpret_cast<uintptr_t>(made) & 0xFFFFFFFFu) != 0xFFFFFFFFu && made != nullptr &&
        framebuffer.create(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        instance = made;
    }
}

SubjectRig::~SubjectRig() {
    if (instance != nullptr) {
        plugMain(ffgl::kDeinstantiateGL, ffgl::Mixed{}, instance);
    }
    framebuffer.release();
    input.release();
}

void SubjectRig::set(uint32_t index, float value) {
    ffgl::SetParameterRecord record{};
    record.index = index;
    std::memcpy(&record.value.u32, &value, sizeof value);
    plugMain(ffgl::kSetParameter, pointerInput(&record), instance);
}

void SubjectRig::setInput(const Picture& picture) {
    if (input.id() == 0 || input.hardwareWidth() != static_cast<uint32_t>(picture.width) ||
        input.hardwareHeight() != static_cast<uint32_t>(picture.height)) {
        input.release();
        input.create(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height));
    }
    // GL wants the bottom row first.
    std::vector<uint8_t> flipped(picture.rgba.size());
    const size_t row = static_cast<size_t>(picture.width) * 4;
    for (int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(&flipped[static_cast<size_t>(picture.height - 1 - y) * row], &picture.rgba[y * row], row);
    }
    input.upload(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), flipped.data());
    inputPicture = picture;
}

void SubjectRig::setBeat(float bpm, float barPhase) {
    ffgl::BeatInfoRecord record{bpm, barPhase};
    plugMain(ffgl::kSetBeatInfo, pointerInput(&record), instance);
}

bool SubjectRig::renderOffline() {
    ffgl::Mixed code{};
    code.u32 = ffgl::kCapOfflineRendering;
    return plugMain(ffgl::kEnableCapability, code, instance).u32 == ffgl::kSuccess;
}

bool SubjectRig::frame(double seconds) {
    advanceTestClock(seconds);
    hostTime += seconds;
    plugMain(ffgl::kSetTime, pointerInput(&hostTime), instance);
    ffgl::TextureRecord texture{static_cast<uint32_t>(inputPicture.width),
                                static_cast<uint32_t>(inputPicture.height), input.hardwareWidth(),
                                input.hardwareHeight(), input.id()};
    ffgl::TextureRecord* inputs[1] = {&texture};
    ffgl::ProcessOpenGLRecord record{1, inputs, framebuffer.fbo()};
    framebuffer.bind();
    return plugMain(ffgl::kProcessOpenGL, pointerInput(&record), instance).u32 == ffgl::kSuccess;
}

bool SubjectRig::framesUntil(const std::function<bool()>& done, double limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!frame(1.0 / 30.0)) {
            return false;
        }
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

Picture SubjectRig::output() const {
    const host::PixelsRgba8 pixels = framebuffer.read();
    Picture picture{outputWidth, outputHeight, std::vector<uint8_t>(pixels.size())};
    const size_t row = static_cast<size_t>(outputWidth) * 4;
    for (int32_t y = 0; y < outputHeight; ++y) {
        std::memcpy(&picture.rgba[static_cast<size_t>(y) * row], &pixels[(outputHeight - 1 - y) * row], row);
    }
    return picture;
}

std::vector<uint8_t> SubjectRig::mask() const {
    const Picture picture = output();
    std::vector<uint8_t> red(picture.rgba.size() / 4);
    for (size_t i = 0; i < red.size(); ++i) {
        red[i] = picture.rgba[i * 4];
    }
    return red;
}

void SubjectRig::reinitialiseGl() {
    ffgl::CFFGLPlugin* plugin = ffgl::InstanceRegistry::get().find(instance);
    plugin->DeInitGL();
    const ffgl::Viewport viewport{0, 0, static_cast<uint32_t>(outputWidth),
                                  static_cast<uint32_t>(outputHeight)};
    plugin->InitGL(viewport);
}

PublishedResults::PublishedResults() {
    std::lock_guard<std::mutex> lock(publishedMutex);
    publishedList.clear();
    fx::subjectWorkerSeams().afterPublish = &PublishedResults::record;
}

PublishedResults::~PublishedResults() {
    fx::subjectWorkerSeams().afterPublish = nullptr;
}

size_t PublishedResults::count() {
    std::lock_guard<std::mutex> lock(publishedMutex);
    return publishedList.size();
}

fx::SubjectInfo PublishedResults::at(size_t index) {
    std::lock_guard<std::mutex> lock(publishedMutex);
    return publishedList.at(index);
}

void PublishedResults::record(const fx::SubjectInfo& info) {
    std::lock_guard<std::mutex> lock(publishedMutex);
    publishedList.push_back(info);
}

WorkerGate::WorkerGate() {
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = false;
        gateTimedOut = false;
        gateEntered = 0;
    }
    fx::subjectWorkerSeams().beforeFrame = &WorkerGate::wait;
}

WorkerGate::~WorkerGate() {
    open();
    fx::subjectWorkerSeams().beforeFrame = nullptr;
}

void WorkerGate::open() {
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
    }
    gateChanged.notify_all();
}

int WorkerGate::entered() {
    std::lock_guard<std::mutex> lock(gateMutex);
    return gateEntered;
}

bool WorkerGate::timedOut() {
    std::lock_guard<std::mutex> lock(gateMutex);
    return gateTimedOut;
}

void WorkerGate::wait() {
    std::unique_lock<std::mutex> lock(gateMutex);
    ++gateEntered;
    if (!gateChanged.wait_for(lock, std::chrono::seconds(60), [] { return gateOpen; })) {
        gateTimedOut = true;
        gateOpen = true;
    }
}

int threadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

} // namespace qorfx::test
