// qorfx-live under a private X server with MIDI over a JACK server of the test's own (dummy back
// end, no sound hardware) from a peer on RtMidi (MidiPeer.cpp): the clock's tempo and the control
// window saying it leads, a mapped CC moving its parameter, a mapping learned by clicks, a flood.
#include "tests/tools/qorfx-live/ControlLayout.h"
#include "tests/tools/qorfx-live/JackServer.h"
#include "tests/tools/qorfx-live/LiveProcess.h"
#include "tests/tools/qorfx-live/LiveSnapshots.h"
#include "tests/tools/qorfx-live/MidiPeerProcess.h"
#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace qorfx::test {

namespace {

[[maybe_unused]] const auto* const jack = ::testing::AddGlobalTestEnvironment(new JackServer);

// The last number after `prefix` in `text`, or NAN.
double lastNumberAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.rfind(prefix);
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + prefix.size());
}

// The port chosen in the control window, then clock at 126 BPM after a Start.
TEST(LiveMidi, TheClockLeadsTheTempoAndTheControlWindowSaysSo) {
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    LiveProcess live;
    live.start(folder, {"--seconds", "60", "--control-layout", in(folder, "layout.tsv")});
    ASSERT_TRUE(waitForFile(in(folder, "layout.tsv"))) << live.err();
    EXPECT_EQ(readLayout(in(folder, "layout.tsv")).count("leads taps"), 1u);
    ASSERT_TRUE(onControls(clickOn(readLayout(in(folder, "layout.tsv")), "midi port")));
    const std::string choice = "midi port jack: " + peer.port();
    for (int i = 0; i < 100 && readLayout(in(folder, "layout.tsv")).count(choice) == 0; ++i) {
        std::system("sleep 0.05");
    }
    ASSERT_EQ(readLayout(in(folder, "layout.tsv")).count(choice), 1u) << readFile(in(folder, "layout.tsv"));
    // The list's first frame places it before it knows its size: where it sits once it has settled.
    std::system("sleep 0.5");
    ASSERT_TRUE(onControls(clickOn(readLayout(in(folder, "layout.tsv")), choice)));
    ASSERT_TRUE(live.waitForOutput("midi: listening on jack: " + peer.port())) << live.out() << live.err();
    ASSERT_TRUE(peer.run("clock 126 4"));
    const std::string out = live.out();
    EXPECT_NE(out.find("midi clock: start"), std::string::npos) << out;
    EXPECT_NEAR(lastNumberAfter(out, "midi clock: tempo "), 126.0, 0.5) << out;
    EXPECT_EQ(readLayout(in(folder, "layout.tsv")).count("leads MIDI clock"), 1u) << readFile(in(folder, "layout.tsv"));
    quitWithEscape();
    EXPECT_EQ(live.finish(), 0) << live.err();
}

// Named on the command line by a part of its name.
TEST(LiveMidi, APortIsNamedByAPartOfItsName) {
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    LiveProcess live;
    live.start(folder, {"--midi", peer.port().substr(6), "--no-controls", "--seconds", "60"});
    ASSERT_TRUE(live.waitForOutput("midi: listening on jack: " + peer.port())) << live.out() << live.err();
    quitWithEscape();
    EXPECT_EQ(live.finish(), 0) << live.err();
}

TEST(LiveMidi, AMappedCcMovesItsParameterAndALearnedOneIsSaved) {
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    const std::string map = in(folder, "map.json");
    std::ofstream(map) << R"({"module": "QrDm", "controls": [{"parameter": "Mosh", "channel": 1, "cc": 7}]})";
    LiveProcess live;
    live.start(folder, {"--midi", peer.port(), "--midi-map", map, "--presets", folder, "--seconds", "60",
                        "--set", "Mosh=0.5", "--control-layout", in(folder, "layout.tsv")});
    ASSERT_TRUE(live.waitForOutput("midi: listening on")) << live.out() << live.err();
    EXPECT_NE(live.out().find("midi: map '" + map + "', 1 controls"), std::string::npos) << live.out();
    // From 0 up: the knob takes over at Mosh's 0.5 and leaves it at 1.
    ASSERT_TRUE(peer.run("sweep 1 7 0 127"));
    ASSERT_TRUE(live.waitForOutput("midi: Mosh = 1 [")) << live.out();
    const size_t first = live.out().find("midi: Mosh = ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_GE(std::atof(live.out().c_str() + first + 13), 0.49) << "no jump: the knob takes over at the value";

    // Learn by clicks: the Learn button, the Mix slider, then a knob.
    ASSERT_TRUE(waitForFile(in(folder, "layout.tsv")));
    ASSERT_TRUE(onControls(clickOn(readLayout(in(folder, "layout.tsv")), "Learn")));
    ASSERT_TRUE(live.waitForOutput("ui: midi learn: click a control")) << live.out();
    ASSERT_TRUE(onControls(clickOn(readLayout(in(folder, "layout.tsv")), "Mix")));
    ASSERT_TRUE(live.waitForOutput("ui: midi learn Mix: move a knob or hit a pad")) << live.out();
    EXPECT_EQ(live.out().find("ui: Mix ="), std::string::npos) << "a click while learning changes nothing";
    ASSERT_TRUE(peer.run("cc 2 21 127"));
    ASSERT_TRUE(live.waitForOutput("midi: learned Mix: CC 21 on channel 2, saved in '" + in(folder, "midi-map.json")))
        << live.out();
    ASSERT_TRUE(peer.run("sweep 2 21 127 0"));
    ASSERT_TRUE(live.waitForOutput("midi: Mix = 0 [")) << live.out();
    const std::string saved = readFile(in(folder, "midi-map.json"));
    EXPECT_NE(saved.find(R"("parameter": "Mix")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("cc": 21)"), std::string::npos) << saved;
    // Forgotten by its button: the knob moves Mix no more.
    ASSERT_TRUE(onControls(clickOn(readLayout(in(folder, "layout.tsv")), "forget Mix")));
    ASSERT_TRUE(live.waitForOutput("ui: midi forgot Mix")) << live.out();
    quitWithEscape();
    EXPECT_EQ(live.finish(), 0) << live.err();
}

// A knob's values 5000 a second for three seconds: taken every frame, one change a frame at most,
// none dropped, and the show ends as asked. (How the frames keep their pace under it:
// scripts/live-pacing.sh.)
TEST(LiveMidi, AFloodOfAKnobsValuesIsTakenOnceAFrame) {
    const std::string folder = freshWorkFolder();
    MidiPeerProcess peer(folder);
    ASSERT_TRUE(peer.ready()) << peer.out();
    const std::string map = in(folder, "map.json");
    std::ofstream(map) << R"({"module": "QrDm", "controls": [{"parameter": "Scanlines", "channel": 1, "cc": 7}]})";
    LiveProcess live;
    live.start(folder, {"--midi", peer.port(), "--midi-map", map, "--no-controls", "--seconds", "6"});
    ASSERT_TRUE(live.waitForOutput("midi: listening on")) << live.out() << live.err();
    ASSERT_TRUE(peer.run("flood 1 7 5000 3"));
    ASSERT_EQ(live.finish(), 0) << live.err();
    const std::string out = live.out();
    size_t changes = 0;
    for (size_t at = out.find("midi: Scanlines = "); at != std::string::npos; at = out.find("midi: Scanlines = ", at + 1)) {
        ++changes;
    }
    const long long frames = numberAfter(out, "shown ");
    EXPECT_GT(changes, 30u) << out.substr(0, 2000);
    EXPECT_LE(static_cast<long long>(changes), frames);
    EXPECT_EQ(out.find("dropped"), std::string::npos);
}

} // namespace

} // namespace qorfx::test
