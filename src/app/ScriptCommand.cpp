/*
 * Turns one line of a script into a command, or into a message saying what is wrong and how the
 * command is used. `Parse` splits the line into arguments and hands them to a `LineReader`, which
 * picks the branch by the first argument, checks the argument count, then parses each argument
 * into the command. The first failure replaces the command with an error. Nothing is executed
 * here, and no state is kept from one line to the next.
 */
#include "app/ScriptCommand.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "app/Shortened.h"
#include "platform/KeyValueStore.h"

namespace {
/// Splits a line into arguments: whitespace separates, double quotes keep spaces (and `#`)
/// inside one argument, an unquoted `#` ends the line. False when a quote is left open.
bool Tokenize(std::string_view line, std::vector<std::string>& out) {
    std::string current;
    // Kept apart from whether `current` is empty, so that `""` still yields an argument, an empty
    // one.
    bool inToken = false;
    bool inQuotes = false;
    for (char c : line) {
        if (inQuotes) {
            // A closing quote does not end the argument: `ab"c d"e` is the single argument `abc
            // de`. There is no escape, so an argument cannot contain a double quote.
            if (c == '"') {
                inQuotes = false;
            } else {
                current.push_back(c);
            }
            continue;
        }
        // Applies in the middle of a word too: `wait 2#x` gives `wait` and `2`.
        if (c == '#') break;
        if (c == '"') {
            inQuotes = true;
            inToken = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inToken) out.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is emptied before the next
            // argument is collected.
            current.clear();
            inToken = false;
        } else {
            current.push_back(c);
            inToken = true;
        }
    }
    if (inQuotes) return false;
    // The last argument has no separator after it to push it out.
    if (inToken) out.push_back(std::move(current));
    return true;
}

// Takes the whole text or nothing: `1.5s` is refused because parsing stops before the `s`.
// `from_chars` ignores the locale and accepts neither leading spaces nor a plus sign, but it does
// accept `inf` and `nan`, hence the finite check. `out` may have been written even when the result
// is false.
bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The type of `out` sets the range: a number too large for it is an error, not wrapped round.
// `2.5` is refused because parsing stops at the point.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

/// The keys a script may press: the game's own keys, not every key the input knows.
/// "shift+tab" is Tab pressed while Shift is held.
constexpr std::array<std::string_view, 13> kScriptKeys{
    "back", "left", "right", "a", "d", "f11", "enter", "space", "up", "down", "tab", "shift", "shift+tab"};
constexpr std::string_view kShiftTab = "shift+tab";
// Written out by hand for the error message, so a key added to `kScriptKeys` has to be added here
// as well.
constexpr std::string_view kKeyList =
    "back, left, right, up, down, a, d, enter, space, tab, shift+tab, shift, f11";

// Used only in the message for an unknown command; it has to be kept in step with the branches of
// `Read`.
constexpr std::string_view kKnownCommands =
    "wait, frames, until, click, touch, move, release, touchworld, moveworld, key, hold, axis, ads, "
    "games, store, autoplay, dump, screenshot, window, quit";

/// Checks the arguments of one line against its usage and turns them into a command.
class LineReader {
public:
    // Needs at least the command's name in `args`, since `Name` reads the first element; `Parse`
    // returns before this for an empty line. The command exists from the start so the readers can
    // fill it in piece by piece.
    LineReader(std::vector<std::string> a, long long line) : args(std::move(a)) {
        result.command.emplace().line = line;
    }

    ScriptLine Read();

private:
    ScriptCommand& Command() { return *result.command; }
    std::string_view Name() const { return args[0]; }

    // Drops the half-filled command, so the caller gets the error alone. It returns false so that
    // a check can fail and report in a single return statement.
    bool Fail(std::string message) {
        result.command.reset();
        result.error = std::move(message);
        return false;
    }
    bool Usage(std::string_view problem, std::string_view usage) {
        return Fail(std::string(Name()) + ": " + std::string(problem) + "; usage: " + std::string(usage));
    }
    /// Exactly `count` arguments after the command's name.
    bool Count(std::size_t count, std::string_view usage) {
        // `args` includes the command's name, hence the one added. For `touch 3 4 5` with a count
        // of 2, there are 4 entries where 3 are allowed, and the message names `args[3]`, the `5`.
        // The parsing helpers below index `args` unchecked, so this has to succeed before they are
        // called.
        if (args.size() < count + 1) return Usage("missing argument", usage);
        if (args.size() > count + 1)
            return Usage("unexpected argument '" + Shortened(args[count + 1]) + "'", usage);
        return true;
    }
    bool Seconds(std::size_t i, double& out, std::string_view usage) {
        if (!ParseDouble(args[i], out) || out < 0.0) {
            return Usage("'" + Shortened(args[i]) + "' is not a number of seconds of 0 or more", usage);
        }
        return true;
    }
    bool Coordinate(std::size_t i, float& out, std::string_view usage) {
        double v = 0.0;
        // Parsed as a double and bounded before narrowing, so the value always fits a float.
        if (!ParseDouble(args[i], v) || std::fabs(v) > 1e9)
            return Usage("'" + Shortened(args[i]) + "' is not a number", usage);
        out = static_cast<float>(v);
        return true;
    }
    bool Choice(std::size_t i, std::string_view yes, std::string_view no, std::string_view usage) {
        if (args[i] == yes) {
            Command().flag = true;
        } else if (args[i] == no) {
            Command().flag = false;
        } else {
            return Usage(
                "'" + Shortened(args[i]) + "' is neither " + std::string(yes) + " nor " + std::string(no),
                usage);
        }
        return true;
    }
    bool KeyArg(std::size_t i, std::string_view usage) {
        for (std::string_view name : kScriptKeys) {
            if (args[i] != name) continue;
            // `shift+tab` is not looked up under its own name: it becomes the Tab key with the
            // shift flag set. Plain `shift` is looked up like the other keys, with the flag off. A
            // listed name that the input does not know falls through to the same error as an
            // unlisted one.
            Command().shift = name == kShiftTab;
            if (std::optional<Key> key = Input::KeyFromName(Command().shift ? "tab" : name)) {
                Command().key = *key;
                return true;
            }
        }
        return Usage("unknown key '" + Shortened(args[i]) + "' (keys: " + std::string(kKeyList) + ")", usage);
    }

    bool ReadUntil();
    bool ReadAds();
    bool ReadStore();
    bool ReadAutoplay();

    std::vector<std::string> args;
    ScriptLine result;
};

bool LineReader::ReadUntil() {
    constexpr std::string_view usage = "until EV [key=value ...] [within S]";
    ScriptCommand& c = Command();
    if (args.size() < 2) return Usage("missing argument", usage);
    // No event has an empty name: such an until could only run out.
    if (args[1].empty()) return Usage("empty event name", usage);
    c.match.event = args[1];
    // The limit that holds unless a `within` overwrites it.
    c.seconds = ScriptCommand::kDefaultUntilLimit;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // `until EV level=3 within 5` gives the event `EV`, one field `level` with value `3`, and
        // a limit of 5 seconds. Only the bare word counts; `within=5` is an ordinary field.
        if (args[i] == "within") {
            if (i + 1 >= args.size()) return Usage("'within' needs seconds", usage);
            if (i + 2 < args.size()) return Usage("'within S' must come last", usage);
            return Seconds(i + 1, c.seconds, usage);
        }
        // Split at the first equals sign, so `a=b=c` is key `a` with value `b=c`, and `a=` has an
        // empty value. An empty key, as in `=3`, is refused.
        const auto eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            return Usage("'" + Shortened(args[i]) + "' is neither key=value nor 'within S'", usage);
        }
        c.match.fields.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
    }
    return true;
}

// Sets the kind itself, because one command word covers three kinds with different arguments.
bool LineReader::ReadAds() {
    constexpr std::string_view usage = "ads ready yes|no · ads result finished|skipped|failed · ads length S";
    ScriptCommand& c = Command();
    if (args.size() < 2) return Usage("missing argument", usage);
    const std::string& what = args[1];
    if (what == "ready") {
        c.kind = ScriptCommandKind::AdsReady;
        return Count(2, usage) && Choice(2, "yes", "no", usage);
    }
    if (what == "result") {
        c.kind = ScriptCommandKind::AdsResult;
        if (!Count(2, usage)) return false;
        if (args[2] == "finished") {
            c.adsResult = AdsControl::Result::Finished;
        } else if (args[2] == "skipped") {
            c.adsResult = AdsControl::Result::Skipped;
        } else if (args[2] == "failed") {
            c.adsResult = AdsControl::Result::Failed;
        } else {
            return Usage("unknown result '" + Shortened(args[2]) + "'", usage);
        }
        return true;
    }
    if (what == "length") {
        c.kind = ScriptCommandKind::AdsLength;
        return Count(2, usage) && Seconds(2, c.seconds, usage);
    }
    return Usage("unknown setting '" + what + "'", usage);
}

bool LineReader::ReadStore() {
    constexpr std::string_view usage = "store KEY VALUE (VALUE a whole number)";
    ScriptCommand& c = Command();
    if (!Count(2, usage)) return false;
    // The key is checked while parsing, so a bad one is reported with its line and not when the
    // command runs.
    if (!KeyValueStore::IsValidKey(args[1])) {
        return Usage(
            "'" + Shortened(args[1]) + "' is not a valid key (1 to 64 characters, no spaces, not 'end')",
            usage);
    }
    // Overflow is refused too: 2147483648 is one past the largest value.
    if (!ParseInteger(args[2], c.value)) {
        return Usage("'" + Shortened(args[2]) + "' is not a whole number from -2147483648 to 2147483647",
                     usage);
    }
    c.text = args[1];
    return true;
}

bool LineReader::ReadAutoplay() {
    constexpr std::string_view usage = "autoplay on|off · autoplay skill S (S from 0 to 1)";
    ScriptCommand& c = Command();
    // Tested first because this form takes two arguments and the other takes one. A bare
    // `autoplay` goes on to the count check below and fails there as a missing argument.
    if (args.size() >= 2 && args[1] == "skill") {
        c.kind = ScriptCommandKind::AutoplaySkill;
        if (!Count(2, usage)) return false;
        if (!ParseDouble(args[2], c.skill) || c.skill < 0.0 || c.skill > 1.0) {
            return Usage("'" + Shortened(args[2]) + "' is not a number from 0 to 1", usage);
        }
        return true;
    }
    c.kind = ScriptCommandKind::Autoplay;
    return Count(1, usage) && Choice(1, "on", "off", usage);
}

// Each branch checks the count first and relies on `&&` to stop at the first failure, so no
// argument is read that is not there and the first message is the one kept.
ScriptLine LineReader::Read() {
    ScriptCommand& c = Command();
    const std::string_view name = Name();
    bool ok = true;
    if (name == "wait") {
        c.kind = ScriptCommandKind::Wait;
        ok = Count(1, "wait S") && Seconds(1, c.seconds, "wait S");
    } else if (name == "frames") {
        c.kind = ScriptCommandKind::Frames;
        ok = Count(1, "frames N");
        if (ok && (!ParseInteger(args[1], c.frames) || c.frames < 0)) {
            ok = Usage("'" + Shortened(args[1]) + "' is not a whole number of 0 or more", "frames N");
        }
    } else if (name == "until") {
        c.kind = ScriptCommandKind::Until;
        ok = ReadUntil();
    } else if (name == "click") {
        c.kind = ScriptCommandKind::Click;
        ok = Count(1, "click NAME");
        if (ok) c.text = args[1];
    } else if (name == "touch" || name == "move" || name == "touchworld" || name == "moveworld") {
        // The last arm catches whatever is left, so a name added to the condition above needs its
        // own arm here.
        c.kind = name == "touch"        ? ScriptCommandKind::Touch
                 : name == "move"       ? ScriptCommandKind::Move
                 : name == "touchworld" ? ScriptCommandKind::TouchWorld
                                        : ScriptCommandKind::MoveWorld;
        // Built from the name so that the four commands sharing this branch each show their own
        // usage.
        const std::string usage = std::string(name) + " X Y";
        ok = Count(2, usage) && Coordinate(1, c.point.x, usage) && Coordinate(2, c.point.y, usage);
    } else if (name == "release") {
        c.kind = ScriptCommandKind::Release;
        ok = Count(0, "release");
    } else if (name == "key") {
        c.kind = ScriptCommandKind::Key;
        ok = Count(1, "key NAME") && KeyArg(1, "key NAME");
    } else if (name == "hold") {
        c.kind = ScriptCommandKind::Hold;
        ok = Count(2, "hold NAME S") && KeyArg(1, "hold NAME S") && Seconds(2, c.seconds, "hold NAME S");
    } else if (name == "axis") {
        c.kind = ScriptCommandKind::Axis;
        // The axis value travels in `point.x`; the general coordinate check lets much larger
        // numbers through, so the range is checked separately. Exactly -1 and 1 are allowed.
        ok = Count(1, "axis V") && Coordinate(1, c.point.x, "axis V");
        if (ok && std::fabs(c.point.x) > 1.0f)
            ok = Usage("'" + Shortened(args[1]) + "' is outside -1 to 1", "axis V");
    } else if (name == "ads") {
        ok = ReadAds();
    } else if (name == "games") {
        c.kind = ScriptCommandKind::GamesSignedIn;
        constexpr std::string_view usage = "games signedin yes|no";
        ok = Count(2, usage);
        if (ok && args[1] != "signedin") ok = Usage("unknown setting '" + Shortened(args[1]) + "'", usage);
        ok = ok && Choice(2, "yes", "no", usage);
    } else if (name == "store") {
        c.kind = ScriptCommandKind::Store;
        ok = ReadStore();
    } else if (name == "autoplay") {
        ok = ReadAutoplay();
    } else if (name == "dump") {
        c.kind = ScriptCommandKind::Dump;
        // Index of the first argument that may not be there: 1 when the second word is not
        // `balls`, otherwise 2. `dump x` fails on `x`, and `dump balls x` also fails on `x`.
        const std::size_t bad = args.size() >= 2 && args[1] != "balls" ? 1 : 2;
        if (args.size() > bad)
            ok = Usage("unexpected argument '" + Shortened(args[bad]) + "'", "dump · dump balls");
        c.flag = args.size() == 2;
    } else if (name == "screenshot") {
        c.kind = ScriptCommandKind::Screenshot;
        ok = Count(1, "screenshot FILE");
        if (ok) c.text = args[1];
        if (ok && c.text.empty()) ok = Usage("empty file name", "screenshot FILE");
    } else if (name == "window") {
        c.kind = ScriptCommandKind::Window;
        constexpr std::string_view usage = "window blur|focus|minimize|restore";
        ok = Count(1, usage);
        // Looked up only when the count is right, since otherwise `args[1]` may not exist.
        const std::optional<WindowEvent> event = ok ? Input::WindowEventFromName(args[1]) : std::nullopt;
        if (ok && !event) ok = Usage("unknown window event '" + Shortened(args[1]) + "'", usage);
        if (ok) c.window = *event;
    } else if (name == "quit") {
        c.kind = ScriptCommandKind::Quit;
        ok = Count(0, "quit");
    } else {
        Fail("unknown command '" + Shortened(name) + "'; commands: " + std::string(kKnownCommands));
    }
    (void)ok;
    // A member is not moved out by a plain return, so the move is spelled out. It leaves the
    // reader spent, good for one call.
    return std::move(result);
}
}  // namespace

namespace ScriptParser {
// Meant for a script's first line only. Left in place, the three bytes would stick to the first
// word and make `wait` an unknown command.
void SkipByteOrderMark(std::string& firstLine) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (firstLine.starts_with(kByteOrderMark)) firstLine.erase(0, kByteOrderMark.size());
}

ScriptLine Parse(std::string_view text, long long lineNumber) {
    std::vector<std::string> args;
    if (!Tokenize(text, args)) return ScriptLine{std::nullopt, "a double quote is not closed"};
    // A blank line or one with only a comment yields neither a command nor an error, and the
    // caller has to tell this apart from both. A line of just `""` is not blank: it has one empty
    // argument and ends as an unknown command.
    if (args.empty()) return ScriptLine{};
    return LineReader(std::move(args), lineNumber).Read();
}

}  // namespace ScriptParser
