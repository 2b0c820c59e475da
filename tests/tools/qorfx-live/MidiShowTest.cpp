// MIDI mappings and messages against the real module, headless: the map files read or refused,
// and what a frame's messages become.
#include "tools/host-tool/session/RenderSession.h"
#include "tools/qorfx-live/MidiShow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qorfx::live {

namespace {

namespace fs = std::filesystem;
using Kind = ShowCommand::Kind;

class MidiShowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(QORFX_TEST_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        hosttool::Failure failure;
        ASSERT_TRUE(session.load(QORFX_DATAMOSH_MODULE, [](const std::string&) {}, failure) &&
                    session.start(64, 48, 64, 48, hosttool::TextureSize{}, failure))
            << failure.message;
    }
    void TearDown() override { session.close(); }
    int parameter(const std::string& name) const {
        for (const auto& info : session.module().parameters()) {
            if (info.name == name) {
                return static_cast<int>(info.index);
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }
    fs::path folder;
    hosttool::RenderSession session;
};

TEST_F(MidiShowTest, AMapFileIsTakenWholeOrRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string controls; // the "controls" list
        std::string refusal;  // empty: taken
    };
    const Case cases[] = {
        {"a CC and a note", R"([{"parameter": "Mix", "channel": 1, "cc": 7}, {"parameter": "Keyframe Now", "channel": 10, "note": 36}])", ""},
        {"an unknown parameter", R"([{"parameter": "Volume", "channel": 1, "cc": 7}])",
         "control 1 no parameter 'Volume' in Qor FX Datamosh"},
        {"channel 0", R"([{"parameter": "Mix", "channel": 0, "cc": 7}])",
         "control 1 \"channel\" is 0, expected a whole number from 1 to 16"},
        {"CC 128", R"([{"parameter": "Mix", "channel": 1, "cc": 128}])",
         "control 1 \"cc\" is 128, expected a whole number from 0 to 127"},
        {"CC 7.5", R"([{"parameter": "Mix", "channel": 1, "cc": 7.5}])",
         "control 1 \"cc\" is 7.5, expected a whole number from 0 to 127"},
        {"a CC as text", R"([{"parameter": "Mix", "channel": 1, "cc": "7"}])",
         "control 1 \"cc\" is \"7\", expected a whole number from 0 to 127"},
        {"both CC and note", R"([{"parameter": "Mix", "channel": 1, "cc": 7, "note": 7}])",
         "control 1 names both \"cc\" and \"note\""},
        {"one control twice", R"([{"parameter": "Mix", "channel": 1, "cc": 7}, {"parameter": "Mosh", "channel": 1, "cc": 7}])",
         "control 2 maps CC 7 on channel 1 again (one mapping per control)"},
        {"one parameter twice", R"([{"parameter": "Mix", "channel": 1, "cc": 7}, {"parameter": "Mix", "channel": 2, "cc": 7}])",
         "control 2 maps 'Mix' again (one mapping per control)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("map.json", R"({"module": "QrDm", "controls": )" + c.controls + "}");
        MidiMap map;
        map.assign({false, 0, 1}, parameter("Mosh")); // what was there before
        hosttool::Failure failure;
        const bool taken = map.load(path, session.module(), failure);
        EXPECT_EQ(taken, c.refusal.empty());
        if (taken) {
            ASSERT_EQ(map.mappings().size(), 2u);
            EXPECT_EQ(map.parameterOf({false, 0, 7}), parameter("Mix"));
            EXPECT_EQ(map.parameterOf({true, 9, 36}), parameter("Keyframe Now"));
            EXPECT_EQ(map.parameterOf({false, 0, 1}), -1) << "the file's mappings, not the old ones";
        } else {
            EXPECT_EQ(failure.message, "MIDI map '" + path + "': " + c.refusal);
            EXPECT_EQ(failure.code, hosttool::ExitCode::Usage);
            ASSERT_EQ(map.mappings().size(), 1u) << "nothing applied";
        }
    }
    hosttool::Failure failure;
    MidiMap map;
    EXPECT_FALSE(map.load(write("other.json", R"({"module": "QrBm", "controls": []})"), session.module(), failure));
    EXPECT_NE(failure.message.find("made for module 'QrBm', not 'QrDm'"), std::string::npos) << failure.message;
    EXPECT_FALSE(map.load(write("broken.json", "{"), session.module(), failure));
    EXPECT_NE(failure.message.find("not a JSON file"), std::string::npos) << failure.message;
}

MidiMessage message(std::initializer_list<uint8_t> bytes) {
    MidiMessage m;
    for (const uint8_t b : bytes) {
        m.bytes[m.size++] = b;
    }
    return m;
}

TEST_F(MidiShowTest, AFramesMessagesBecomeOneCommandAParameterAndLearningMapsTheNextControl) {
    // In a preset folder not made yet.
    const std::string mapPath = (folder / "presets" / "midi-map.json").string();
    hosttool::Console console("qorfx-live");
    MidiShow midi(session.module(), mapPath, console);
    MidiClock clock;
    const int mix = parameter("Mix"), mosh = parameter("Mosh"), keyframe = parameter("Keyframe Now");
    session.instance().setParameter(static_cast<uint32_t>(mosh), 0.0f);
    // Learned: CC 21 for Mosh, note 36 for the button.
    ::testing::internal::CaptureStdout();
    std::vector<ShowCommand> commands;
    midi.learn(mosh);
    midi.take({message({0xB0, 21, 0})}, clock, session.instance(), commands);
    midi.learn(keyframe);
    midi.take({message({0x99, 36, 100})}, clock, session.instance(), commands);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("midi: learned Mosh: CC 21 on channel 1, saved in '" + mapPath + "'"), std::string::npos) << out;
    EXPECT_NE(out.find("midi: learned Keyframe Now: note 36 on channel 10"), std::string::npos) << out;
    EXPECT_TRUE(commands.empty()) << "the control that is learned changes nothing";
    EXPECT_FALSE(midi.isLearning());
    MidiMap saved;
    hosttool::Failure failure;
    ASSERT_TRUE(saved.load(mapPath, session.module(), failure)) << failure.message;
    EXPECT_EQ(saved.parameterOf({false, 0, 21}), mosh);

    // A knob turned through a thousand values in one frame: one Set, with the last; the pad presses.
    std::vector<MidiMessage> flood;
    for (int i = 0; i < 1000; ++i) {
        flood.push_back(message({0xB0, 21, static_cast<uint8_t>(i % 128)}));
    }
    flood.push_back(message({0xB0, 21, 127}));
    flood.push_back(message({0x99, 36, 90}));
    flood.push_back(message({0xB0, 22, 64})); // mapped to nothing
    commands.clear();
    midi.take(flood, clock, session.instance(), commands);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::Press);
    EXPECT_EQ(commands[0].parameter, keyframe);
    EXPECT_EQ(commands[1].kind, Kind::Set);
    EXPECT_EQ(commands[1].parameter, mosh);
    EXPECT_FLOAT_EQ(static_cast<float>(commands[1].value), 1.0f);
    EXPECT_EQ(commands[1].source, Source::Midi);

    // Soft takeover: Mix at 1, a knob mapped at 0 leaves it until it comes up to it.
    midi.learn(mix);
    midi.take({message({0xB0, 7, 0})}, clock, session.instance(), commands);
    commands.clear();
    midi.take({message({0xB0, 7, 10}), message({0xB0, 7, 60})}, clock, session.instance(), commands);
    EXPECT_TRUE(commands.empty());
    midi.take({message({0xB0, 7, 127})}, clock, session.instance(), commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].parameter, mix);
    // Clock messages go to the clock, not to the parameters.
    commands.clear();
    midi.take({message({0xFA}), message({0xF8})}, clock, session.instance(), commands);
    EXPECT_TRUE(commands.empty());
    EXPECT_NE(clock.takeNews().find("start"), std::string::npos);
}

} // namespace

} // namespace qorfx::live
