// What a careless or hostile host can pass: null and unknown instances, null records, indices out
// of range, non-finite numbers, small or missing buffers. Every such call fails (or gives the
// request's documented "none") and changes nothing.
#include "tests/support/ModuleDriver.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace qorfx::test {

namespace {

// Valid indices run from 0 to 8, so index 0 is the first parameter and kParameterCount itself, 9,
// is the first index past the end. The out-of-range tests below depend on that.
constexpr uint32_t kMoshIndex = 0;
// Compared exactly, without a tolerance, and tied to the "75 %" text in expectInstanceUntouched:
// changing the default in the module means changing both.
constexpr float kMoshDefault = 0.75f;
constexpr uint32_t kParameterCount = 9;

class HostInputTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_EQ(module.load(QORFX_DATAMOSH_MODULE), "");
        instance = module.instantiate(64, 48);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override {
        // gtest runs TearDown even when an ASSERT in SetUp has ended it early, so instance can
        // still be null here.
        if (instance != nullptr) {
            // Expecting success is a check in its own right: if a bad call in the test body had
            // released the live instance, this would be a second release and would fail.
            EXPECT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, instance)), ffgl::kSuccess);
        }
    }

    // The live instance still holds its defaults and answers.
    void expectInstanceUntouched() const {
        // Reads only parameter 0, as a number and as text. A test that could disturb other state
        // has to check that itself, as the non-finite test does for index 8.
        EXPECT_EQ(module.parameter(instance, kMoshIndex), kMoshDefault);
        EXPECT_EQ(module.display(instance, kMoshIndex), "75 %");
    }

    ModuleDriver module;
    void* instance = nullptr;
};

// One request with the label printed on failure. A pointer input refers to a record owned by the
// test, so that record has to stay in scope until the loop has run.
struct Request {
    const char* what;
    uint32_t code;
    ffgl::Mixed input;
};

// Sends 14 requests to 3 bad ids, 42 calls in all. The records are filled in properly, so that a
// failure comes from the instance id and not from the input.
TEST_F(HostInputTest, InstanceRequestsRejectNullUnknownAndReleasedInstances) {
    ffgl::SetParameterRecord set{kMoshIndex, {}};
    const float newValue = 0.1f;
    // The parameter value travels as the bits of a float in an integer field, hence the copy
    // instead of an assignment, which would convert 0.1 to 0. The value differs from the default
    // 0.75, so a set that reached the live instance would show in the final check.
    std::memcpy(&set.value.u32, &newValue, sizeof newValue);
    ffgl::TextureRecord texture{64, 48, 64, 48, 1};
    ffgl::TextureRecord* textures[] = {&texture};
    const ffgl::ProcessOpenGLRecord frame{1, textures, 0};
    const double seconds = 1.5;
    const ffgl::Viewport viewport{0, 0, 32, 32};
    const ffgl::BeatInfoRecord beat{100.0f, 0.5f};
    const ffgl::HostInfoRecord host{"Test Host", "1.0"};
    const Request requests[] = {
        {"display", ffgl::kGetParameterDisplay, u32Input(kMoshIndex)},
        {"set parameter", ffgl::kSetParameter, pointerInput(&set)},
        {"get parameter", ffgl::kGetParameter, u32Input(kMoshIndex)},
        {"input status", ffgl::kGetInputStatus, u32Input(0)},
        {"process", ffgl::kProcessOpenGL, pointerInput(&frame)},
        {"deinstantiate", ffgl::kDeinstantiateGL, u32Input(0)},
        {"set time", ffgl::kSetTime, pointerInput(&seconds)},
        {"connect", ffgl::kConnect, u32Input(0)},
        {"disconnect", ffgl::kDisconnect, u32Input(0)},
        {"resize", ffgl::kResize, pointerInput(&viewport)},
        {"beat info", ffgl::kSetBeatInfo, pointerInput(&beat)},
        {"host info", ffgl::kSetHostInfo, pointerInput(&host)},
        {"sample rate", ffgl::kSetSampleRate, u32Input(48000)},
        {"enable capability", ffgl::kEnableCapability, u32Input(ffgl::kCapOfflineRendering)},
    };

    // Made and released while the fixture's instance stays alive. No instance is created after
    // this point, so the released address cannot come back as a valid id during the loop.
    void* released = module.instantiate(64, 48);
    ASSERT_NE(released, nullptr);
    ASSERT_EQ(raw(module.callU32(ffgl::kDeinstantiateGL, 0, released)), ffgl::kSuccess);
    // Its address is non-null and readable but was not handed out by the module, so a plain null
    // check is not enough to reject it.
    int notAnInstance = 0;
    const struct {
        const char* what;
        void* id;
    } badInstances[] = {{"null", nullptr}, {"unknown", &notAnInstance}, {"released", released}};

    for (const auto& bad : badInstances) {
        for (const Request& request : requests) {
            EXPECT_EQ(raw(module.call(request.code, request.input, bad.id)), kFailResult)
                << request.what << " (" << request.code << ") with a " << bad.what << " instance";
        }
    }
    expectInstanceUntouched();
}

// Two tables, because the target matters: instance requests go to the live instance, so that the
// null record is the one thing wrong with them, while global requests are sent without an
// instance.
TEST_F(HostInputTest, NullRecordsFail) {
    const Request instanceRequests[] = {
        {"set parameter", ffgl::kSetParameter, pointerInput(nullptr)},
        {"process", ffgl::kProcessOpenGL, pointerInput(nullptr)},
        {"set time", ffgl::kSetTime, pointerInput(nullptr)},
        {"resize", ffgl::kResize, pointerInput(nullptr)},
        {"beat info", ffgl::kSetBeatInfo, pointerInput(nullptr)},
        {"host info", ffgl::kSetHostInfo, pointerInput(nullptr)},
    };
    const Request globalRequests[] = {
        {"instantiate", ffgl::kInstantiateGL, pointerInput(nullptr)},
        {"element name", ffgl::kGetParameterElementName, pointerInput(nullptr)},
        {"element value", ffgl::kGetParameterElementValue, pointerInput(nullptr)},
        {"range", ffgl::kGetRange, pointerInput(nullptr)},
        {"separator", ffgl::kGetSeparatorElementIndex, pointerInput(nullptr)},
        {"group", ffgl::kGetParameterGroup, pointerInput(nullptr)},
    };
    for (const Request& request : instanceRequests) {
        EXPECT_EQ(raw(module.call(request.code, request.input, instance)), kFailResult)
            << request.what << " (" << request.code << ")";
    }
    for (const Request& request : globalRequests) {
        EXPECT_EQ(raw(module.call(request.code, request.input)), kFailResult)
            << request.what << " (" << request.code << ")";
    }
    expectInstanceUntouched();
}

// The expected answer differs by request. Names answer a null pointer and reading a parameter
// answers 0.0, both of which are 0 as raw bits; the remaining bad indices give kFailResult. Input
// 0 is the valid counterpart to input 1 and reports that it is in use.
TEST_F(HostInputTest, IndicesOutOfRange) {
    const ffgl::ElementQuery noParameter{kParameterCount, 0};
    const ffgl::ElementQuery noElement{kMoshIndex, 0}; // a standard parameter has no elements
    // The range request writes its answer into this record. -7 lies outside the 0 to 1 a standard
    // parameter reports, so a write on the failing path cannot go unnoticed.
    ffgl::RangeRecord range{kParameterCount, -7.0f, -7.0f};
    char group[8] = {};
    const ffgl::GetStringRecord groupRequest{kParameterCount, group, sizeof group};
    struct Case {
        const char* what;
        uint32_t code;
        ffgl::Mixed input;
        // Chooses the live instance or null as the target of the call.
        bool onInstance;
        uint64_t answer;
    };
    const Case cases[] = {
        {"name", ffgl::kGetParameterName, u32Input(kParameterCount), false, 0}, // null name
        {"name", ffgl::kGetParameterName, u32Input(0xFFFFFFFFu), false, 0},
        {"default", ffgl::kGetParameterDefault, u32Input(kParameterCount), false, kFailResult},
        {"type", ffgl::kGetParameterType, u32Input(kParameterCount), false, kFailResult},
        {"element count", ffgl::kGetNumParameterElements, u32Input(kParameterCount), false, kFailResult},
        {"usage", ffgl::kGetParameterUsage, u32Input(kParameterCount), false, kFailResult},
        {"visibility", ffgl::kGetParameterVisibility, u32Input(kParameterCount), false, kFailResult},
        {"separator count", ffgl::kGetNumElementSeparators, u32Input(kParameterCount), false, kFailResult},
        {"element name", ffgl::kGetParameterElementName, pointerInput(&noParameter), false, 0},
        {"element name", ffgl::kGetParameterElementName, pointerInput(&noElement), false, 0},
        {"element value", ffgl::kGetParameterElementValue, pointerInput(&noParameter), false, kFailResult},
        {"element value", ffgl::kGetParameterElementValue, pointerInput(&noElement), false, kFailResult},
        {"separator", ffgl::kGetSeparatorElementIndex, pointerInput(&noParameter), false, kFailResult},
        {"range", ffgl::kGetRange, pointerInput(&range), false, kFailResult},
        {"group", ffgl::kGetParameterGroup, pointerInput(&groupRequest), false, kFailResult},
        {"get parameter", ffgl::kGetParameter, u32Input(kParameterCount), true, 0}, // 0.0
        {"get parameter", ffgl::kGetParameter, u32Input(0xFFFFFFFFu), true, 0},
        {"input status", ffgl::kGetInputStatus, u32Input(1), true, kFailResult},
        {"input status", ffgl::kGetInputStatus, u32Input(0), true, ffgl::kInputInUse},
    };
    // For cases with a pointer input, the number printed on failure is only part of an address;
    // the label and code identify the case.
    for (const Case& c : cases) {
        EXPECT_EQ(raw(module.call(c.code, c.input, c.onInstance ? instance : nullptr)), c.answer)
            << c.what << " (" << c.code << "), input " << c.input.u32;
    }
    EXPECT_EQ(range.min, -7.0f);
    EXPECT_EQ(range.max, -7.0f);
    // Compares all 8 bytes by explicit length. A comparison as C strings would stop at the first
    // zero and miss bytes written after it.
    EXPECT_EQ(std::string(group, sizeof group), std::string(sizeof group, '\0'));
    EXPECT_EQ(module.display(instance, kParameterCount), "");
    EXPECT_EQ(module.display(instance, 42), "");
    EXPECT_EQ(module.setParameter(instance, kParameterCount, 0.5f), kFailResult);
    expectInstanceUntouched();
}

TEST_F(HostInputTest, NonFiniteNumbersFailAndChangeNothing) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float value : values) {
        // The first and the last valid index, so the value is the only reason to refuse the call.
        for (uint32_t index : {kMoshIndex, 8u}) {
            // Read back instead of hard-coded, since the two parameters need not share a default.
            const float before = module.parameter(instance, index);
            EXPECT_EQ(module.setParameter(instance, index, value), kFailResult)
                << "index " << index << " " << value;
            // Also catches a stored NaN, because NaN compares unequal to everything, including
            // itself.
            EXPECT_EQ(module.parameter(instance, index), before) << "index " << index << " " << value;
        }
        // The time request takes a double. Widening keeps NaN and both infinities as they are, so
        // the same three values serve here.
        const double seconds = value;
        EXPECT_EQ(raw(module.callPointer(ffgl::kSetTime, &seconds, instance)), kFailResult) << value;
    }
    // A finite time is still accepted afterwards, so the failures above were about the value and
    // not about the request or the instance.
    const double finite = 12.5;
    EXPECT_EQ(raw(module.callPointer(ffgl::kSetTime, &finite, instance)), ffgl::kSuccess);
    expectInstanceUntouched();
}

TEST_F(HostInputTest, GroupNamesAreCopiedWithoutTerminator) {
    struct Case {
        uint32_t index;
        uint32_t maxToWrite;
        uint64_t answer;
        std::string buffer; // the host's 16 bytes afterwards, filled with '#' before
    };
    // With index 0 and a limit of 16, "Look" takes 4 bytes and the other 12 stay '#'; a terminator
    // would have replaced the fifth. A limit of 4 fits exactly, a limit of 2 leaves "Lo" and still
    // succeeds, and a limit of 0 fails without writing.
    const Case cases[] = {
        {0, 16, ffgl::kSuccess, "Look############"}, {7, 4, ffgl::kSuccess, "Look############"},
        {0, 2, ffgl::kSuccess, "Lo##############"},  {8, 16, ffgl::kSuccess, "Mix#############"},
        {8, 1, ffgl::kSuccess, "M###############"},  {8, 0, kFailResult, "################"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        const ffgl::GetStringRecord request{c.index, buffer, c.maxToWrite};
        EXPECT_EQ(raw(module.callPointer(ffgl::kGetParameterGroup, &request)), c.answer)
            << "index " << c.index << " max " << c.maxToWrite;
        // All 16 bytes are compared, so both a stray terminator and a write past maxToWrite show
        // up.
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.buffer)
            << "index " << c.index << " max " << c.maxToWrite;
    }
    // The limit is a usable 16 and the index is valid, which leaves the null buffer as the cause
    // of the failure.
    const ffgl::GetStringRecord noBuffer{0, nullptr, 16};
    EXPECT_EQ(raw(module.callPointer(ffgl::kGetParameterGroup, &noBuffer)), kFailResult);
}

} // namespace

} // namespace qorfx::test
