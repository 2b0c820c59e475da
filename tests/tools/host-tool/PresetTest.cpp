// Presets as pure code against the real module: a table of files and what each does, nothing set
// by one that does not fit, and a save-and-load round trip that keeps every value bit for bit.
#include "tools/host-tool/session/Preset.h"

#include "tools/host-tool/session/ParameterPlan.h"
#include "tools/host-tool/session/RenderSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace qorfx::hosttool {

namespace {

class PresetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Failure failure;
        ASSERT_TRUE(session.load(
            QORFX_DATAMOSH_MODULE, [](const std::string&) {}, failure))
            << failure.message;
        ASSERT_TRUE(session.start(64, 48, 64, 48, TextureSize{}, failure)) << failure.message;
        folder = fs::path(QORFX_TEST_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { session.close(); }

    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const host::PluginModule& module() const { return session.module(); }
    std::string id() const { return module().identity().id; }

    RenderSession session;
    fs::path folder;
};

struct FileCase {
    const char* name;
    std::string text; // "{id}" stands for the module's id
    ExitCode code;    // Ok: loads
    const char* said; // in the message, after the file's name
};

TEST_F(PresetTest, EachFileLoadsWholeOrIsReportedWithFileAndName) {
    const std::vector<FileCase> cases = {
        {"good",
         R"({"module": "{id}", "name": "Qor FX Datamosh", "parameters": {"Mix": 0.25, "Block Size": 0.5}})",
         ExitCode::Ok, ""},
        {"no values", R"({"module": "{id}", "parameters": {}})", ExitCode::Ok, ""},
        {"other module", R"({"module": "QrBm", "name": "Qor FX Body Mosh", "parameters": {"Mix": 0.5}})",
         ExitCode::Usage, "made for module 'QrBm' (Qor FX Body Mosh), not '{id}' (Qor FX Datamosh)"},
        {"unknown name", R"({"module": "{id}", "parameters": {"Mix": 0.5, "Mixx": 0.5}})", ExitCode::Usage,
         "no parameter 'Mixx' in Qor FX Datamosh"},
        {"out of range", R"({"module": "{id}", "parameters": {"Mosh": 0.5, "Mix": 1.5}})", ExitCode::Usage,
         "'Mix' = 1.5 is outside 0 to 1"},
        {"below range", R"({"module": "{id}", "parameters": {"Mix": -0.01}})", ExitCode::Usage,
         "'Mix' = -0.01 is outside 0 to 1"},
        {"a button", R"({"module": "{id}", "parameters": {"Keyframe Now": 1}})", ExitCode::Usage,
         "'Keyframe Now' is a button"},
        {"truncated JSON", R"({"module": "{id}", "parameters": {"Mix": 0.2)", ExitCode::Usage,
         "not a JSON file: parse error"},
        {"empty file", "", ExitCode::Usage, "not a JSON file"},
        {"value a string", R"({"module": "{id}", "parameters": {"Mix": "0.5"}})", ExitCode::Usage,
         "'Mix' is string, expected a number"},
        {"value a switch", R"({"module": "{id}", "parameters": {"Beat Keyframe": true}})", ExitCode::Usage,
         "'Beat Keyframe' is boolean, expected a number"},
        {"module a number", R"({"module": 7, "parameters": {}})", ExitCode::Usage, "\"module\""},
        {"parameters a list", R"({"module": "{id}", "parameters": [0.5]})", ExitCode::Usage,
         "\"parameters\""},
        {"name a number", R"({"module": "{id}", "name": 3, "parameters": {}})", ExitCode::Usage,
         "\"name\" is number"},
        {"a list", R"([1, 2])", ExitCode::Usage, "expected an object"},
    };
    const auto withId = [this](std::string text) {
        for (size_t at; (at = text.find("{id}")) != std::string::npos;) {
            text.replace(at, 4, id());
        }
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        const std::string path = write(std::string(c.name) + ".json", withId(c.text));
        std::vector<PresetSetting> settings = {{99, 9.0f}};
        Failure failure;
        const bool loaded = loadPreset(path, module(), settings, failure);
        ASSERT_EQ(loaded, c.code == ExitCode::Ok) << failure.message;
        if (loaded) {
            continue;
        }
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message.rfind("preset '" + path + "': ", 0), 0u) << failure.message;
        EXPECT_NE(failure.message.find(withId(c.said)), std::string::npos) << failure.message;
        ASSERT_EQ(settings.size(), 1u) << "a preset that does not fit hands out nothing";
        EXPECT_EQ(settings[0].index, 99u);
    }
}

TEST_F(PresetTest, AGoodPresetSetsItsValuesAndABadOneChangesNothing) {
    const std::string good = write("good.json", R"({"module": ")" + id() +
                                                    R"(", "parameters": {"Mix": 0.25, "Block Size": 0.5}})");
    // Its first value fits; the second does not.
    const std::string bad =
        write("bad.json", R"({"module": ")" + id() + R"(", "parameters": {"Mosh": 0.1, "Mix": 2}})");
    const int mix = module().findParameter("Mix"), block = module().findParameter("Block Size"),
              mosh = module().findParameter("Mosh");
    host::PluginInstance& instance = session.instance();
    const float moshBefore = instance.parameter(static_cast<uint32_t>(mosh));

    ParameterPlan plan;
    plan.setPreset(bad);
    Failure failure;
    EXPECT_FALSE(plan.resolve(module(), failure));
    EXPECT_NE(failure.message.find("'Mix' = 2 is outside"), std::string::npos) << failure.message;
    EXPECT_EQ(instance.parameter(static_cast<uint32_t>(mosh)), moshBefore);

    ParameterPlan goodPlan;
    goodPlan.setPreset(good);
    ASSERT_TRUE(goodPlan.addSet("Block Size=0.75", failure)) << failure.message;
    ASSERT_TRUE(goodPlan.resolve(module(), failure)) << failure.message;
    ASSERT_TRUE(goodPlan.applyStart(instance, failure)) << failure.message;
    EXPECT_EQ(instance.parameter(static_cast<uint32_t>(mix)), 0.25f);
    EXPECT_EQ(instance.parameter(static_cast<uint32_t>(block)), 0.75f) << "--set comes after the preset";
}

TEST_F(PresetTest, SaveAndLoadKeepEveryValueBitForBit) {
    host::PluginInstance& instance = session.instance();
    // Values whose shortest decimals are long, at the ends of the ranges, and tiny.
    const float awkward[] = {1.0f / 3.0f, 0.1f, 0.0f, 1.0f, 1e-7f, 0.99999994f, 0.7f, 2.0f / 7.0f};
    size_t next = 0;
    for (const auto& info : module().parameters()) {
        if (heldInPresets(info.type)) {
            const float value =
                info.minimum + awkward[next++ % std::size(awkward)] * (info.maximum - info.minimum);
            instance.setParameter(info.index, value);
        }
    }
    const Preset saved = currentPreset(module(), instance);
    ASSERT_FALSE(saved.values.empty());
    const std::string path = (folder / "round trip.json").string();
    Failure failure;
    ASSERT_TRUE(savePreset(path, saved, failure)) << failure.message;
    std::vector<PresetSetting> settings;
    ASSERT_TRUE(loadPreset(path, module(), settings, failure)) << failure.message;
    ASSERT_EQ(settings.size(), saved.values.size());
    for (size_t i = 0; i < settings.size(); ++i) {
        const float kept = instance.parameter(settings[i].index);
        EXPECT_EQ(std::memcmp(&settings[i].value, &kept, sizeof kept), 0)
            << saved.values[i].first << ": saved " << kept << ", loaded " << settings[i].value;
    }
    Preset again;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(parsePreset(text, path, again, failure)) << failure.message;
    EXPECT_EQ(presetText(again), text) << "a saved preset reads back to the same text";
}

} // namespace

} // namespace qorfx::hosttool
