// qorfx-live: plays an FFGL 2.x effect plug-in live on Linux: a camera, a looped file or the
// built-in clip in, a window out, parameters played with keys, OSC and MIDI.
#include "tools/host-tool/command-line/Console.h"
#include "tools/host-tool/command-line/ExitCodes.h"
#include "tools/host-tool/command-line/HostOptions.h"
#include "tools/host-tool/command-line/ToolMain.h"
#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/session/ParameterListing.h"
#include "tools/host-tool/session/StopSignal.h"
#include "tools/qorfx-live/LiveOptions.h"
#include "tools/qorfx-live/LiveShow.h"
#include "tools/qorfx-live/MidiInput.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qorfx::live {

namespace {

using hosttool::badValue;
using hosttool::ExitCode;
using hosttool::Failure;
const hosttool::OptionTable<LiveOptions>& optionTable() {
    static const hosttool::OptionTable<LiveOptions> table = {
        {
            {"camera", 0, "DEVICE", "play a camera through FFmpeg's V4L2 input, e.g. /dev/video0",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.camera = v, true; }},
            hosttool::pluginOption<LiveOptions>(),
            {"list", 0, nullptr, "print the plug-in's parameters as a host shows them, and stop",
             [](LiveOptions& o, const std::string&, Failure&) { return o.list = true, true; }},
            hosttool::setOption<LiveOptions>(
                "set a parameter at the start, by its host name, to the value a host sends "
                "(0..1 for most; an option also by its element's name; repeatable)"),
            hosttool::sizeOption<LiveOptions>(
                "output and window size (default: the input's); the plug-in scales "
                "the input, as a host's preview does"),
            {"output-monitor", 0, "N",
             "show the output fullscreen on monitor N (1 is the primary; a projector), the picture fitted "
             "inside; the control window opens on another monitor. With one monitor both stay windows",
             [](LiveOptions& o, const std::string& v, Failure& f) {
                 int64_t n = 0;
                 if (!hosttool::parseWholeNumber(v, 1, 64, n)) {
                     return badValue(f, "output-monitor", v, "a monitor number, 1 for the primary");
                 }
                 o.outputMonitor = static_cast<int>(n) - 1;
                 return true;
             }},
            {"fullscreen", 0, nullptr, "the same as --output-monitor 1",
             [](LiveOptions& o, const std::string&, Failure&) { return o.outputMonitor = 0, true; }},
            {"no-controls", 0, nullptr,
             "no control window: the output window alone, played with keys and OSC",
             [](LiveOptions& o, const std::string&, Failure&) { return o.controls = false, true; }},
            hosttool::presetOption<LiveOptions>(),
            {"presets", 0, "FOLDER",
             "the control window's folder of presets, listed to switch looks with a click, and where it "
             "saves "
             "(default: the --preset file's folder, else ./presets); OSC /qorfx/preset NAME loads NAME.json "
             "there",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.presetFolder = v, true; }},
            {"save-preset", 0, "FILE.json", "at the end, write the parameters' values as a preset",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.savePreset = v, true; }},
            {"control-layout", 0, "FILE",
             "write where each control sits in the control window (name, x, y, width, height, "
             "tab-separated; written again when it changes), for scripts that drive it with a mouse",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.controlLayout = v, true; }},
            {"osc", 0, "PORT",
             "take OSC over UDP on this port (0: any free one, printed): /qorfx/<parameter name> VALUE, "
             "/qorfx/press/<button name>, /qorfx/bpm TEMPO, /qorfx/preset NAME, /qorfx/reinstantiate (the "
             "instance made again, as when a host triggers its clip again)",
             [](LiveOptions& o, const std::string& v, Failure& f) {
                 int64_t port = 0;
                 if (!hosttool::parseWholeNumber(v, 0, 65535, port)) {
                     return badValue(f, "osc", v, "a UDP port number, 0 to 65535");
                 }
                 o.oscPort = static_cast<int>(port);
                 return true;
             }},
            {"link", 0, nullptr,
             "join the Ableton Link session on the local network: tempo and bars (4 beats) from the session; "
             "tap tempo, the BPM field and OSC /qorfx/bpm change the session's tempo",
             [](LiveOptions& o, const std::string&, Failure&) { return o.link = true, true; }},
            {"audio", 0, "DEVICE|FILE",
             "follow the beat of live audio: alsa:DEVICE or pulse:DEVICE (FFmpeg's inputs, e.g. "
             "alsa:default), "
             "or a file played along (the input's own, for its track); --link and MIDI clock win while on",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.audio = v, true; }},
            {"midi", 0, "PORT|list",
             "play parameters with MIDI controllers and take MIDI clock from this input port (the ALSA "
             "sequencer's or JACK's, named as 'list' prints them, or by a part of the name that fits one); "
             "the control window chooses one too; 'list': print the ports and stop",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.midi = v, true; }},
            {"midi-map", 0, "FILE.json",
             "start with these MIDI mappings (the control window learns them and saves them as "
             "midi-map.json in the preset folder); a file naming an unknown parameter or a bad number is "
             "refused, nothing applied",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.midiMap = v, true; }},
            hosttool::framesOption<LiveOptions>("stop after N shown frames"),
            {"seconds", 0, "S", "stop after S seconds",
             [](LiveOptions& o, const std::string& v, Failure& f) {
                 return (hosttool::parseNumber(v, o.maxSeconds) && o.maxSeconds > 0) ||
                        badValue(f, "seconds", v, "a time in seconds above 0");
             }},
            {"figures", 0, "SECONDS",
             "every SECONDS, print the resident memory, the GL objects alive, the threads (each beside its "
             "first figure) and the pacing since the last line, for long shows",
             [](LiveOptions& o, const std::string& v, Failure& f) {
                 return (hosttool::parseNumber(v, o.figuresEvery) && o.figuresEvery > 0) ||
                        badValue(f, "figures", v, "a time in seconds above 0");
             }},
            {"snapshot", 0, "FILE.png", "at the end, write the last shown frame as the window showed it",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.snapshot = v, true; }},
            {"record", 0, "FILE",
             "write what the window shows to a video file (or a %d.png sequence) while the show runs; frames "
             "the "
             "encoder cannot take in time are dropped and counted, never waited for",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.record = v, true; }},
            {"codec", 0, "NAME",
             "the codec of --record (as in qorfx-render --help; default H.264 where the "
             "container takes it)",
             [](LiveOptions& o, const std::string& v, Failure&) { return o.codec = v, true; }},
            hosttool::overwriteOption<LiveOptions>(),
            hosttool::helpOption<LiveOptions>(),
        },
        hosttool::inputOperand<LiveOptions>()};
    return table;
}

const hosttool::ExitCodeTable& exitCodeTable() {
    static const hosttool::ExitCodeTable table = {
        {ExitCode::Ok, "done"},
        {ExitCode::Internal, "unexpected internal error"},
        {ExitCode::Usage,
         "bad usage: unknown option, bad value, unknown parameter name, a preset or MIDI map that does not "
         "fit, OSC port taken, no such MIDI port"},
        {ExitCode::Input, "the input or camera cannot be opened, read or decoded"},
        {ExitCode::Output, "the window cannot be opened (no display, no such monitor), or the snapshot, "
                           "recording or preset cannot be written"},
        {ExitCode::Plugin, "the plug-in or OpenGL failed (load, instantiate, process)"},
        {ExitCode::Interrupted, "interrupted with Ctrl-C"},
        {ExitCode::Terminated, "stopped with SIGTERM"},
    };
    return table;
}

void printHelp() {
    std::printf(
        "usage: qorfx-live [options] [INPUT]\n"
        "       qorfx-live --list [--plugin PATH]\n\n"
        "Plays an FFGL 2.x effect plug-in live in a window (OpenGL 4.1, vsync) as a host would: over a\n"
        "camera (--camera), INPUT (a video file or an image sequence such as 'frames/f%%04d.png',\n"
        "played in a loop at its own rate) or, without either, the built-in clip in a loop. A second\n"
        "window holds the controls: the parameters, MIDI, tempo, input, presets and status.\n\n"
        "options:\n");
    hosttool::printOptionTable(optionTable());
    std::printf("\nkeys (in either window):\n"
                "  Tab, Shift-Tab  select the next or previous parameter\n"
                "  Up, Down        change it (with Shift: fine steps)\n"
                "  Left, Right     step an option's elements\n"
                "  Space           press the first button (\"Keyframe Now\")\n"
                "  T               tap the tempo (the first tap of a run starts a bar)\n"
                "  B               send the beat, or stop sending it (on at the start, 120 BPM)\n"
                "  H               show or hide a status line in the output window\n"
                "  Esc             quit (as does closing either window)\n\n");
    hosttool::printExitCodes(exitCodeTable());
    std::printf("\nexamples:\n"
                "  qorfx-live --camera /dev/video0 --output-monitor 2 --osc 9000 --presets looks/\n"
                "  qorfx-live clip.mp4 --preset looks/smear.json --no-controls\n"
                "  qorfx-live clip.mp4 --set \"Block Size=0.6\" --size 1280x720\n"
                "  qorfx-live --camera /dev/video0 --record show.mov --codec hap\n"
                "  qorfx-live --midi list\n"
                "  qorfx-live --camera /dev/video0 --midi \"nanoKONTROL\" --midi-map looks/midi-map.json\n");
}

// --midi list: the ports on stdout, why a MIDI system could not be asked on stderr.
ExitCode listMidiPorts(hosttool::Console& console) {
    std::string problems;
    const std::vector<std::string> ports = midiPorts(problems);
    for (const std::string& port : ports) {
        std::printf("%s\n", port.c_str());
    }
    if (ports.empty()) {
        console.warning("no MIDI input ports" + (problems.empty() ? std::string() : " (" + problems + ")"));
    }
    return ExitCode::Ok;
}

bool checkInputs(const LiveOptions& options, Failure& failure) {
    return options.camera.empty() || options.input.empty() ||
           fail(failure, ExitCode::Usage,
                "both a camera and an input given, " + hosttool::inQuotes(options.camera) + " and " +
                    hosttool::inQuotes(options.input) + " (only one is played)");
}

ExitCode run(int argc, char** argv) {
    hosttool::Console console("qorfx-live");
    // Asking JACK for MIDI ports must not start a JACK server of its own; set before any thread.
    setenv("JACK_NO_START_SERVER", "1", 0);
    LiveOptions options;
    options.pluginPath = QORFX_DEFAULT_PLUGIN;
    ExitCode code = ExitCode::Ok;
    if (!hosttool::startUp<LiveOptions>(console, optionTable(), argc, argv, options, printHelp, code)) {
        return code;
    }
    Failure failure;
    if (!checkInputs(options, failure)) {
        console.error(failure.message);
        return failure.code;
    }
    hosttool::captureLibraryLog();
    if (options.list) {
        return hosttool::listParameters(options.pluginPath, options.parameters, console);
    }
    if (options.midi == "list") {
        return listMidiPorts(console);
    }
    hosttool::watchStopSignals();
    return runShow(options, console);
}

} // namespace

} // namespace qorfx::live

int main(int argc, char** argv) {
    return qorfx::hosttool::toolMain("qorfx-live", [&] { return qorfx::live::run(argc, argv); });
}
