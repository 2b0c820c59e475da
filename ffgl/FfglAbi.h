// Binary interface between an FFGL 2.x host and a plug-in module: function codes, the value union
// and the records that travel through plugMain. Shared by the plug-in side and our headless host;
// the layouts are pinned by the static_asserts at the end, since a real host relies on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffgl {

// The 8-byte value that plugMain takes and returns. Integers and float bit patterns live in u32
// (the low half); pointers use all 8 bytes.
union Mixed {
    uint32_t u32;
    void* ptr;
};

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFail = 0xFFFFFFFFu;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;
constexpr uint32_t kInputInUse = 1;
constexpr uint32_t kNoSeparator = 0xFFFFFFFFu; // answer to a separator query (48) without a separator

enum FunctionCode : uint32_t {
    kGetInfo = 0,
    kDeinitialise = 2,
    kGetNumParameters = 4,
    kGetParameterName = 5,
    kGetParameterDefault = 6,
    kGetParameterDisplay = 7,
    kSetParameter = 8,
    kGetParameter = 9,
    kGetPluginCaps = 10,
    kGetExtendedInfo = 13,
    kGetParameterType = 15,
    kGetInputStatus = 16,
    kProcessOpenGL = 17,
    kInstantiateGL = 18,
    kDeinstantiateGL = 19,
    kSetTime = 20,
    kConnect = 21,
    kDisconnect = 22,
    kResize = 23,
    kGetNumParameterElements = 31,
    kGetParameterUsage = 32,
    kGetPluginShortName = 33,
    kInitialise = 34,
    kGetParameterElementName = 35,
    kGetParameterElementValue = 36,
    kSetBeatInfo = 38,
    kSetHostInfo = 39,
    kSetSampleRate = 40,
    kGetRange = 41,
    kGetThumbnail = 42,
    kGetParameterVisibility = 45,
    kGetNumElementSeparators = 47,
    kGetSeparatorElementIndex = 48,
    kEnableCapability = 49,
    kGetParameterGroup = 50,
};

enum ParameterType : uint32_t {
    kTypeBoolean = 0,
    kTypeEvent = 1,
    kTypeStandard = 10,
    kTypeOption = 11,
    kTypeFile = 14,
    kTypeText = 100,
};

enum PluginType : uint32_t {
    kEffect = 0,
    kSource = 1,
    kMixer = 2,
};

enum Capability : uint32_t {
    kCapSetTime = 5,
    kCapMinInputs = 10,
    kCapMaxInputs = 11,
    kCapTopLeftTextureOrientation = 16,
    // Not FFGL's: our modules' offline rendering, enabled per instance with enable capability (49).
    // The host then sends set time (20) before every frame and the instance renders each frame
    // complete on that clock. "QFXO" as big-endian bytes, far from FFGL's small codes.
    kCapOfflineRendering = 0x5146584Fu,
};

struct PluginInfoRecord {
    uint32_t apiMajorVersion;
    uint32_t apiMinorVersion;
    char uniqueId[4];    // not NUL-terminated
    char pluginName[16]; // not NUL-terminated when 16 long
    uint32_t pluginType;
};

struct ExtendedInfoRecord {
    uint32_t pluginMajorVersion;
    uint32_t pluginMinorVersion;
    const char* description;
    const char* about;
    uint32_t extendedDataSize;
    void* extendedData;
};

struct Viewport {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
};

struct TextureRecord {
    uint32_t width; // picture inside the texture
    uint32_t height;
    uint32_t hardwareWidth; // allocated size
    uint32_t hardwareHeight;
    uint32_t handle; // GL texture name
};

struct ProcessOpenGLRecord {
    uint32_t numInputTextures;
    TextureRecord** inputTextures;
    uint32_t hostFbo;
};

struct SetParameterRecord {
    uint32_t index;
    Mixed value;
};

struct ElementQuery { // element name (35), element value (36), separator (48)
    uint32_t parameter;
    uint32_t element;
};

struct BeatInfoRecord {
    float bpm;
    float barPhase;
};

struct HostInfoRecord {
    const char* name;
    const char* version;
};

struct RangeRecord {
    uint32_t parameter;
    float min;
    float max;
};

struct ThumbnailRecord { // thumbnail (42): the size is always filled, the pixels when buffer is set
    uint32_t width;
    uint32_t height;
    void* buffer; // width x height words R<<24 | G<<16 | B<<8 | A, top row first
};

struct GetStringRecord { // group name (50): copied without a terminator
    uint32_t parameter;
    char* buffer;
    uint32_t maxToWrite;
};

using PlugMainFunction = Mixed (*)(uint32_t functionCode, Mixed input, void* instance);
using LogCallback = void (*)(char* message);
using SetLogCallbackFunction = void (*)(LogCallback callback);

static_assert(sizeof(Mixed) == 8 && alignof(Mixed) == 8);
static_assert(sizeof(PluginInfoRecord) == 32 && offsetof(PluginInfoRecord, uniqueId) == 8 &&
              offsetof(PluginInfoRecord, pluginName) == 12 && offsetof(PluginInfoRecord, pluginType) == 28);
static_assert(sizeof(ExtendedInfoRecord) == 40 && offsetof(ExtendedInfoRecord, description) == 8 &&
              offsetof(ExtendedInfoRecord, about) == 16 &&
              offsetof(ExtendedInfoRecord, extendedDataSize) == 24 &&
              offsetof(ExtendedInfoRecord, extendedData) == 32);
static_assert(sizeof(Viewport) == 16);
static_assert(sizeof(TextureRecord) == 20 && offsetof(TextureRecord, handle) == 16);
static_assert(sizeof(ProcessOpenGLRecord) == 24 && offsetof(ProcessOpenGLRecord, inputTextures) == 8 &&
              offsetof(ProcessOpenGLRecord, hostFbo) == 16);
static_assert(sizeof(SetParameterRecord) == 16 && offsetof(SetParameterRecord, value) == 8);
static_assert(sizeof(ElementQuery) == 8);
static_assert(sizeof(BeatInfoRecord) == 8 && offsetof(BeatInfoRecord, barPhase) == 4);
static_assert(sizeof(HostInfoRecord) == 16);
static_assert(sizeof(RangeRecord) == 12 && offsetof(RangeRecord, min) == 4 &&
              offsetof(RangeRecord, max) == 8);
static_assert(sizeof(ThumbnailRecord) == 16 && offsetof(ThumbnailRecord, buffer) == 8);
static_assert(sizeof(GetStringRecord) == 24 && offsetof(GetStringRecord, buffer) == 8 &&
              offsetof(GetStringRecord, maxToWrite) == 16);

} // namespace ffgl

#if defined(_WIN32)
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif
