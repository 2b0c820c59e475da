#include "tools/qorfx-live/ShowCommand.h"

#include <array>

namespace qorfx::live {

namespace {

using Kind = ShowCommand::Kind;

// What each key does, plain and with Shift.
struct KeyRow {
    Key key;
    Kind kind;
    double value;
    Kind shiftKind;
    double shiftValue;
};

constexpr std::array kKeys = {
    KeyRow{Key::Tab, Kind::Select, 1, Kind::Select, -1},
    KeyRow{Key::Up, Kind::Step, 1, Kind::FineStep, 1},
    KeyRow{Key::Down, Kind::Step, -1, Kind::FineStep, -1},
    KeyRow{Key::Left, Kind::StepElement, -1, Kind::StepElement, -1},
    KeyRow{Key::Right, Kind::StepElement, 1, Kind::StepElement, 1},
    KeyRow{Key::Space, Kind::PressFirstButton, 0, Kind::PressFirstButton, 0},
    KeyRow{Key::T, Kind::Tap, 0, Kind::Tap, 0},
    KeyRow{Key::B, Kind::ToggleBeat, 0, Kind::ToggleBeat, 0},
    KeyRow{Key::H, Kind::ToggleStatus, 0, Kind::ToggleStatus, 0},
    KeyRow{Key::Escape, Kind::Quit, 0, Kind::Quit, 0},
};

} // namespace

const char* sourceWord(Source source) {
    switch (source) {
    case Source::Key:
        return "key";
    case Source::Ui:
        return "ui";
    case Source::Osc:
        return "osc";
    case Source::Midi:
        return "midi";
    }
    return "?";
}

ShowCommand commandForKey(const KeyPress& key) {
    ShowCommand command;
    for (const KeyRow& row : kKeys) {
        if (row.key == key.key) {
            command.kind = key.shift ? row.shiftKind : row.kind;
            command.value = key.shift ? row.shiftValue : row.value;
        }
    }
    return command;
}

} // namespace qorfx::live
