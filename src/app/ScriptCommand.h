#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/EventMatch.h"
#include "platform/Math.h"
#include "platform/automation/AdsControl.h"
#include "platform/input/Input.h"

enum class ScriptCommandKind {
    Wait,
    Frames,
    Until,
    Click,
    Touch,
    Move,
    Release,
    TouchWorld,
    MoveWorld,
    Key,
    Hold,
    Axis,
    AdsReady,
    AdsResult,
    AdsLength,
    GamesSignedIn,
    Store,
    Autoplay,
    AutoplaySkill,
    Dump,
    Screenshot,
    Window,
    Quit,
};

/// One parsed script line. Only the fields of its kind are meaningful.
struct ScriptCommand {
    static constexpr double kDefaultUntilLimit = 60.0;

    ScriptCommandKind kind = ScriptCommandKind::Quit;
    long long line = 0;
    /// wait, hold, the limit of until, ads length.
    double seconds = 0.0;
    /// frames; click: the frames it has already waited for its button to appear.
    long long frames = 0;
    /// touch, move, touchworld, moveworld; axis holds its value in `point.x`.
    Vec2 point;
    /// click: the button; store: the key; screenshot: the file.
    std::string text;
    /// until: the event and its fields.
    EventMatch match;
    Key key = Key::Back;
    /// key, hold: Shift is held with the key ("shift+tab").
    bool shift = false;
    /// window.
    WindowEvent window = WindowEvent::Focus;
    /// ads ready, games signedin, autoplay, dump balls.
    bool flag = false;
    AdsControl::Result adsResult = AdsControl::Result::Finished;
    /// store.
    std::int32_t value = 0;
    /// autoplay skill.
    double skill = 1.0;
};

/// A script line read: a command, nothing (blank or comment), or the reason it is refused.
struct ScriptLine {
    std::optional<ScriptCommand> command;
    std::string error;
};

namespace ScriptParser {
/// Reads one line; `#` starts a comment, double quotes keep spaces in one argument.
ScriptLine Parse(std::string_view text, long long lineNumber);
/// Removes a UTF-8 byte-order mark from the front of a script's first line, as editors on
/// some systems write one.
void SkipByteOrderMark(std::string& firstLine);
}  // namespace ScriptParser
