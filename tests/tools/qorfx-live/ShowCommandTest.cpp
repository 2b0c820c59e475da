// Show commands against the real module without a window: what keys and OSC messages become, and
// what each command says when carried out, the same words from every source (keys, the control
// window, OSC, MIDI) but the first.
#include "tools/host-tool/session/RenderSession.h"
#include "tools/qorfx-live/OscListener.h"
#include "tools/qorfx-live/ShowCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

namespace qorfx::live {

namespace {

namespace fs = std::filesystem;
using Kind = ShowCommand::Kind;

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
        text.replace(at, mark.size(), by);
    }
    return text;
}

const char* kindName(Kind kind) {
    static const char* const names[] = {
        "Select",           "Step",       "FineStep", "StepElement", "Set",        "Press",        "Hold",
        "PressFirstButton", "Tap",        "Bpm",      "ToggleBeat",  "ToggleLink", "ToggleStatus", "Quit",
        "LoadPreset",       "SavePreset", "PlayClip", "PlayFile",    "PlayCamera", "Reinstantiate",
        "MidiLearn",        "MidiForget", "MidiPort", "MidiPorts"};
    return names[static_cast<int>(kind)];
}

std::string shown(const ShowCommand& c) {
    return std::string(kindName(c.kind)) + " parameter " + std::to_string(c.parameter) + " value " +
           std::to_string(c.value) + " name '" + c.name + "' from " + sourceWord(c.source);
}

// A fresh show without its windows: the datamosh at 64x48, the built-in clip, a preset folder.
struct Bench {
    explicit Bench(const fs::path& presets) : shelf(presets.string(), "") {
        hosttool::Failure failure;
        const bool started = session.load(
                                 QORFX_DATAMOSH_MODULE, [](const std::string&) {}, failure) &&
                             session.start(64, 48, 64, 48, hosttool::TextureSize{}, failure) &&
                             input.open(options, failure);
        EXPECT_TRUE(started) << failure.message;
        controls = std::make_unique<LiveControls>(session.module(), session.instance(), stdout);
        stage = std::make_unique<Stage>(*controls);
        midi = std::make_unique<MidiShow>(session.module(), shelf.midiMapPath(), console);
    }
    CommandTarget target() {
        return {*stage, shelf, log, console, options, input, session, *midi};
    }
    ~Bench() {
        input.feed.reset();
        session.close();
    }
    int parameter(const std::string& name) const {
        for (const auto& info : session.module().parameters()) {
            if (info.name == name) {
                return static_cast<int>(info.index);
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    hosttool::RenderSession session;
    LiveOptions options;
    LiveInput input;
    LogTail log;
    hosttool::Console console{"qorfx-live"};
    PresetShelf shelf;
    std::unique_ptr<LiveControls> controls;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<MidiShow> midi;
};

class ShowCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(QORFX_TEST_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "good.json") << R"({"module": "QrDm", "parameters": {"Mix": 0.5}})";
        std::ofstream(folder / "broken.json") << R"({"module": "QrDm", "parameters": {"Mix": 1, "Mosh": 7}})";
    }
    fs::path folder;
};

struct SaidCase {
    const char* name;
    Kind kind;
    const char* parameter; // a parameter's name; null: none
    double value;
    std::string text;             // the command's name; "{folder}" stands for the preset folder
    std::string out;              // all of stdout; "{src}" stands for the source's word
    std::vector<std::string> err; // each in stderr; none: stderr empty
    std::string log;              // the control window's latest log line; empty: none
};

TEST_F(ShowCommandTest, EachCommandSaysTheSameFromEverySourceButTheSourcesWord) {
    const std::vector<SaidCase> cases = {
        {"set", Kind::Set, "Mix", 0.0, "", "{src}: Mix = 0 [0 %]\n", {}, ""},
        {"set clamped", Kind::Set, "Mix", 7.0, "", "{src}: Mix = 1 [100 %]\n", {}, ""},
        {"step", Kind::Step, nullptr, 1.0, "", "{src}: Mosh = 0.8 [80 %]\n", {}, ""},
        {"fine step", Kind::FineStep, nullptr, -1.0, "", "{src}: Mosh = 0.74 [74 %]\n", {}, ""},
        {"element of a float", Kind::StepElement, nullptr, 1.0, "", "{src}: Mosh = 0.8 [80 %]\n", {}, ""},
        {"select", Kind::Select, nullptr, 1.0, "", "", {}, ""},
        {"press", Kind::Press, "Keyframe Now", 0.0, "", "{src}: Keyframe Now pressed\n", {}, ""},
        {"hold", Kind::Hold, "Keyframe Now", 1.0, "", "{src}: Keyframe Now held\n", {}, ""},
        {"let go of nothing held", Kind::Hold, "Keyframe Now", 0.0, "", "", {}, ""},
        {"first button", Kind::PressFirstButton, nullptr, 0.0, "", "{src}: Keyframe Now pressed\n", {}, ""},
        {"tap", Kind::Tap, nullptr, 0.0, "", "{src}: tap, tempo 120.0 BPM\n", {}, ""},
        {"tempo", Kind::Bpm, nullptr, 128.0, "", "{src}: tempo 128.0 BPM\n", {}, ""},
        {"tempo too fast",
         Kind::Bpm,
         nullptr,
         9999.0,
         "",
         "",
         {"warning: {src}: tempo 9999.000000 is outside 20 to 400 BPM (ignored)\n"},
         "tempo 9999.000000 is outside 20 to 400 BPM"},
        {"beat", Kind::ToggleBeat, nullptr, 0.0, "", "{src}: beat off\n", {}, ""},
        {"status line", Kind::ToggleStatus, nullptr, 0.0, "", "", {}, ""},
        {"preset", Kind::LoadPreset, nullptr, 0.0, "good", "{src}: preset good, 1 values\n", {}, ""},
        {"broken preset",
         Kind::LoadPreset,
         nullptr,
         0.0,
         "broken",
         "",
         {"warning: {src}: preset '{folder}/broken.json': 'Mosh' = 7 is outside 0 to 1 (nothing changed)\n"},
         "preset '{folder}/broken.json': 'Mosh' = 7 is outside 0 to 1"},
        {"preset not there",
         Kind::LoadPreset,
         nullptr,
         0.0,
         "missing",
         "",
         {"warning: {src}: cannot open preset '{folder}/missing.json'", "(nothing changed)\n"},
         "cannot open preset '{folder}/missing.json'"},
        {"save", Kind::SavePreset, nullptr, 0.0, "end", "{src}: saved preset '{folder}/end.json'\n", {}, ""},
        {"save outside the folder",
         Kind::SavePreset,
         nullptr,
         0.0,
         "../up",
         "",
         {"warning: {src}: preset name '../up' is not a plain file name\n"},
         "preset name '../up' is not a plain file name"},
        {"built-in clip", Kind::PlayClip, nullptr, 0.0, "", "{src}: input the built-in clip\n", {}, ""},
        {"file not there",
         Kind::PlayFile,
         nullptr,
         0.0,
         "{folder}/none.mkv",
         "",
         {"warning: {src}: ", "none.mkv", " (the input stays the built-in clip)\n"},
         "none.mkv"},
        {"new instance", Kind::Reinstantiate, nullptr, 0.0, "", "{src}: instance made again\n", {}, ""},
        {"midi learn", Kind::MidiLearn, "Mix", 0.0, "", "{src}: midi learn Mix: move a knob or hit a pad\n", {}, ""},
        {"midi learn, a control to be named", Kind::MidiLearn, nullptr, 1.0, "", "{src}: midi learn: click a control\n",
         {}, ""},
        {"midi learn off", Kind::MidiLearn, nullptr, 0.0, "", "{src}: midi learn off\n", {}, ""},
        {"midi forget what has no control",
         Kind::MidiForget,
         "Mix",
         0.0,
         "",
         "",
         {"warning: {src}: Mix has no MIDI control\n"},
         "Mix has no MIDI control"},
        {"midi port not there",
         Kind::MidiPort,
         nullptr,
         0.0,
         "no such port",
         "",
         {"warning: {src}: --midi 'no such port': no MIDI port is named so", "(no MIDI port open)\n"},
         "--midi 'no such port': no MIDI port is named so"},
    };
    // No JACK server of the MIDI listing's own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    for (const SaidCase& c : cases) {
        for (const auto& [source, word] :
             {std::pair{Source::Key, "key"}, std::pair{Source::Ui, "ui"}, std::pair{Source::Osc, "osc"},
              std::pair{Source::Midi, "midi"}}) {
            SCOPED_TRACE(std::string(c.name) + " from " + word);
            EXPECT_STREQ(sourceWord(source), word);
            const auto fill = [&](const std::string& text) {
                return replaced(replaced(text, "{src}", word), "{folder}", folder.string());
            };
            Bench bench(folder);
            CommandTarget target = bench.target();
            const int parameter = c.parameter != nullptr ? bench.parameter(c.parameter) : -1;
            const ShowCommand command = makeCommand(c.kind, source, parameter, c.value, fill(c.text));
            hosttool::Failure failure;
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            const bool went = applyCommand(command, 1.0, target, failure);
            const std::string out = ::testing::internal::GetCapturedStdout();
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(went) << failure.message;
            EXPECT_EQ(out, fill(c.out));
            for (const std::string& said : c.err) {
                EXPECT_NE(err.find(fill(said)), std::string::npos) << fill(said) << "\nin:\n" << err;
            }
            if (c.err.empty()) {
                EXPECT_EQ(err, "");
            }
            const std::vector<std::string> log = bench.log.latest();
            if (c.log.empty()) {
                EXPECT_TRUE(log.empty()) << log.back();
            } else {
                ASSERT_FALSE(log.empty());
                EXPECT_NE(log.back().find(fill(c.log)), std::string::npos) << log.back();
            }
        }
    }
}

TEST_F(ShowCommandTest, TheStagesSwitchesFollowTheirCommands) {
    Bench bench(folder);
    CommandTarget target = bench.target();
    hosttool::Failure failure;
    ::testing::internal::CaptureStdout();
    for (const Kind kind : {Kind::ToggleStatus, Kind::ToggleBeat, Kind::ToggleBeat, Kind::Quit}) {
        ASSERT_TRUE(applyCommand(makeCommand(kind, Source::Key), 0.0, target, failure));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "key: beat off\nkey: beat on\n");
    EXPECT_TRUE(bench.stage->statusShown);
    EXPECT_TRUE(bench.stage->beatOn);
    EXPECT_TRUE(bench.stage->quit);
}

struct KeyCase {
    KeyPress key;
    Kind kind;
    double value;
};

TEST(ShowKeys, EachKeyMakesItsCommand) {
    const std::vector<KeyCase> cases = {
        {{Key::Tab, false}, Kind::Select, 1},
        {{Key::Tab, true}, Kind::Select, -1},
        {{Key::Up, false}, Kind::Step, 1},
        {{Key::Up, true}, Kind::FineStep, 1},
        {{Key::Down, false}, Kind::Step, -1},
        {{Key::Down, true}, Kind::FineStep, -1},
        {{Key::Left, false}, Kind::StepElement, -1},
        {{Key::Left, true}, Kind::StepElement, -1},
        {{Key::Right, false}, Kind::StepElement, 1},
        {{Key::Right, true}, Kind::StepElement, 1},
        {{Key::Space, false}, Kind::PressFirstButton, 0},
        {{Key::T, false}, Kind::Tap, 0},
        {{Key::B, false}, Kind::ToggleBeat, 0},
        {{Key::H, false}, Kind::ToggleStatus, 0},
        {{Key::Escape, false}, Kind::Quit, 0},
    };
    for (const KeyCase& c : cases) {
        const ShowCommand command = commandForKey(c.key);
        const std::string said = shown(command);
        EXPECT_EQ(command.kind, c.kind) << said;
        EXPECT_EQ(command.value, c.value) << said;
        EXPECT_EQ(command.parameter, -1) << said;
        EXPECT_EQ(command.source, Source::Key) << said;
    }
}

struct OscCase {
    const char* path;
    std::string types;
    std::vector<double> numbers;
    std::string text;
    Kind kind;             // when accepted
    const char* parameter; // a parameter's name; null: none
    double value;
    std::string refusal; // empty: accepted
};

TEST_F(ShowCommandTest, EachOscMessageMakesItsCommandOrIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<OscCase> cases = {
        {"/qorfx/Mix", "f", {0.5}, "", Kind::Set, "Mix", 0.5, ""},
        {"/qorfx/Block Size", "i", {1}, "", Kind::Set, "Block Size", 1.0, ""},
        {"/qorfx/press/Keyframe Now", "", {}, "", Kind::Press, "Keyframe Now", 0.0, ""},
        {"/qorfx/bpm", "f", {128}, "", Kind::Bpm, nullptr, 128.0, ""},
        {"/qorfx/preset", "s", {}, "wild", Kind::LoadPreset, nullptr, 0.0, ""},
        {"/qorfx/reinstantiate", "", {}, "", Kind::Reinstantiate, nullptr, 0.0, ""},
        {"/qorfx/Blok Size",
         "f",
         {0.5},
         "",
         Kind::Set,
         nullptr,
         0.0,
         "unknown parameter 'Blok Size' in /qorfx/Blok Size"},
        {"/qorfx/Mix", "s", {}, "full", Kind::Set, nullptr, 0.0, "/qorfx/Mix wants one number, got 's'"},
        {"/qorfx/Mix",
         "ff",
         {0.5, 0.5},
         "",
         Kind::Set,
         nullptr,
         0.0,
         "/qorfx/Mix wants one number, got 'ff'"},
        {"/qorfx/Mix", "f", {nan}, "", Kind::Set, nullptr, 0.0, "/qorfx/Mix wants one number, got 'f'"},
        {"/qorfx/press/Mosh",
         "",
         {},
         "",
         Kind::Press,
         nullptr,
         0.0,
         "'Mosh' is not a button, in /qorfx/press/Mosh"},
        {"/qorfx/press/Nothing",
         "",
         {},
         "",
         Kind::Press,
         nullptr,
         0.0,
         "unknown parameter 'Nothing' in /qorfx/press/Nothing"},
        {"/other/Mix", "f", {1}, "", Kind::Set, nullptr, 0.0, "address /other/Mix is not under /qorfx/"},
        {"/qorfx/bpm", "s", {}, "fast", Kind::Bpm, nullptr, 0.0, "/qorfx/bpm wants one number, got 's'"},
        {"/qorfx/preset",
         "f",
         {1},
         "",
         Kind::LoadPreset,
         nullptr,
         0.0,
         "/qorfx/preset wants one name, got 'f'"},
        {"/qorfx/preset",
         "s",
         {},
         "",
         Kind::LoadPreset,
         nullptr,
         0.0,
         "/qorfx/preset wants one name, got 's'"},
        {"/qorfx/reinstantiate",
         "f",
         {1},
         "",
         Kind::Reinstantiate,
         nullptr,
         0.0,
         "/qorfx/reinstantiate takes no arguments, got 'f'"},
    };
    Bench bench(folder);
    for (const OscCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " '" + c.types + "'");
        const OscReading reading =
            readOscMessage(c.path, c.types, c.numbers, c.text, bench.session.module().parameters());
        EXPECT_EQ(reading.refusal, c.refusal);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(reading.kind.empty());
            continue;
        }
        const std::string said = shown(reading.command);
        EXPECT_EQ(reading.command.kind, c.kind) << said;
        EXPECT_EQ(reading.command.parameter, c.parameter != nullptr ? bench.parameter(c.parameter) : -1)
            << said;
        EXPECT_EQ(reading.command.value, c.value) << said;
        EXPECT_EQ(reading.command.name, c.text) << said;
        EXPECT_EQ(reading.command.source, Source::Osc) << said;
    }
}

} // namespace

} // namespace qorfx::live
