// A MIDI sender for the tests, on RtMidi over JACK as a controller's or a DJ app's driver would be:
//   qorfx_midi_peer NAME
// a port "NAME:out", then one command a line from stdin, "peer: done" after each:
//   clock BPM SECONDS          Start, then 24 pulses a beat; prints "peer: start at NS" (steady clock
//                              nanoseconds of the Start and its first pulse), Stop at the end
//   cc CHANNEL NUMBER VALUE    one controller change (channel 1..16)
//   sweep CHANNEL NUMBER FROM TO   a knob turned, a value each 5 ms
//   note CHANNEL NUMBER VELOCITY
//   flood CHANNEL NUMBER RATE SECONDS   controller changes at RATE a second
#include <RtMidi.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void send(RtMidiOut& out, std::vector<unsigned char> bytes) {
    out.sendMessage(&bytes);
}

long long nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void clock(RtMidiOut& out, double bpm, double seconds) {
    const auto pulse = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(60.0 / bpm / 24));
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    send(out, {0xFA});
    std::printf("peer: start at %lld\n", nanoseconds(start));
    std::fflush(stdout);
    for (auto at = start; at < end; at += pulse) {
        std::this_thread::sleep_until(at);
        send(out, {0xF8});
    }
    send(out, {0xFC});
}

void flood(RtMidiOut& out, unsigned char status, unsigned char number, double rate, double seconds) {
    const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    unsigned char value = 0;
    for (auto at = start; at < end; at += gap) {
        std::this_thread::sleep_until(at);
        value = static_cast<unsigned char>((value + 37) % 128);
        send(out, {status, number, value});
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qorfx_midi_peer NAME\n");
        return 2;
    }
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, argv[1]);
        out.openVirtualPort("out");
        std::printf("peer: ready\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            int channel = 1, number = 0, a = 0, b = 0;
            double x = 0, y = 0;
            if (command == "clock" && words >> x >> y) {
                clock(out, x, y);
            } else if (command == "cc" && words >> channel >> number >> a) {
                send(out, {static_cast<unsigned char>(0xB0 | (channel - 1)), static_cast<unsigned char>(number),
                           static_cast<unsigned char>(a)});
            } else if (command == "sweep" && words >> channel >> number >> a >> b) {
                for (int v = a; a <= b ? v <= b : v >= b; v += a <= b ? 1 : -1) {
                    send(out, {static_cast<unsigned char>(0xB0 | (channel - 1)), static_cast<unsigned char>(number),
                               static_cast<unsigned char>(v)});
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } else if (command == "note" && words >> channel >> number >> a) {
                send(out, {static_cast<unsigned char>(0x90 | (channel - 1)), static_cast<unsigned char>(number),
                           static_cast<unsigned char>(a)});
            } else if (command == "flood" && words >> channel >> number >> x >> y) {
                flood(out, static_cast<unsigned char>(0xB0 | (channel - 1)), static_cast<unsigned char>(number), x, y);
            } else {
                std::fprintf(stderr, "peer: not understood: %s\n", line.c_str());
                return 2;
            }
            // What was sent reaches JACK's next cycles before anything else is asked.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::printf("peer: done %s\n", command.c_str());
            std::fflush(stdout);
        }
    } catch (const RtMidiError& error) {
        std::fprintf(stderr, "peer: %s\n", error.getMessage().c_str());
        return 1;
    }
    return 0;
}
