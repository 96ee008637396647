/*
 * Turns the program's arguments into a `RunOptions`, or into the one-line reason they were
 * refused. `Parse` walks the arguments from left to right, looks each one up in the table that
 * `Flags` builds and lets the matching entry write into the options; the first refusal ends the
 * walk. Rules about which flags go together are checked only after the walk, so they hold in
 * whatever order the flags were typed. Nothing is printed or run here: `--help`, `--version` and
 * `--build-id` only set a switch, and their texts come from the functions at the end.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <system_error>

#include "app/BuildIdentity.h"
#include "app/Shortened.h"
#include "platform/Clock.h"

namespace {
// Both limits are themselves allowed. The refusal text of `--window` spells them out as digits, so
// a change here needs a change there.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;
// Below this a run's frames stand for so little time that it would take for ever to end.
constexpr double kMinDt = 1e-4;

// Accepts the text only if all of it is one number. `from_chars` stops at the first character it
// cannot use and still reports success, so "12abc" gives 12 with `ptr` at the 'a'; comparing `ptr`
// with `end` refuses it. Leading spaces and a '+' are refused too, and so is a number too large
// for `T`. After a refusal `out` may already hold the part that was read, so callers must not use
// it then.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// `from_chars` reads "inf" and "nan" as valid doubles. The finite check matters to the callers'
// range tests: NaN compares false with everything, so it would slip past tests such as `s < 0.0 ||
// s > 1.0`.
bool ParseSeconds(std::string_view text, double& out) {
    return ParseWhole(text, out) && std::isfinite(out);
}

// Splits at the first lowercase 'x': "540x960" gives "540" and "960", while "540x960x2" leaves
// "960x2", which `ParseWhole` refuses. The limits come last in the chain, so they are tested only
// on sides that were really read.
bool ParseWindow(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseWhole(text.substr(0, x), width) && ParseWhole(text.substr(x + 1), height) &&
           width >= kMinWindowSide && width <= kMaxWindowSide && height >= kMinWindowSide &&
           height <= kMaxWindowSide;
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + string + "'" when optimising.
    std::string quoted(1, '\'');
    quoted += Shortened(text);
    quoted += '\'';
    return quoted;
}

/// Reads the value of one flag into the options; returns the reason when it is refused.
using ValueReader = std::function<std::string(std::string_view value, RunOptions& options)>;

// One row of the flag table. `takesValue` decides which function `Parse` calls, and it calls it
// without checking, so a row with `takesValue` needs `read` and one without it needs `set`;
// calling an empty `std::function` throws.
struct Flag {
    std::string_view name;
    bool takesValue;
    std::function<void(RunOptions&)> set;  // for flags without a value
    ValueReader read;                      // for flags with one
};

// The table is built on the first call and lives until the program ends, so the pointer `Parse`
// keeps to a row stays valid. A new flag needs a row here and its lines in `HelpText`.
const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        {"--headless", false, [](RunOptions& o) { o.headless = true; }, nullptr},
        {"--autoplay", false, [](RunOptions& o) { o.autoplay = true; }, nullptr},
        {"--no-ads", false, [](RunOptions& o) { o.noAds = true; }, nullptr},
        {"--version", false, [](RunOptions& o) { o.showVersion = true; }, nullptr},
        {"--help", false, [](RunOptions& o) { o.showHelp = true; }, nullptr},
        {"--verify", false, [](RunOptions& o) { o.verify = true; }, nullptr},
        {"--info", false, [](RunOptions& o) { o.info = true; }, nullptr},
        {"--build-id", false, [](RunOptions& o) { o.showBuildId = true; }, nullptr},
        {"--replay", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             // An empty value arrives from `--replay=` or from an empty argument. An empty
             // `replayPath` means that no replay was asked for, so letting it through would drop
             // the flag without a word.
             if (v.empty()) return std::string("--replay needs a replay file");
             o.replayPath = std::string(v);
             return std::string();
         }},
        {"--script", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             // A lone "-" is kept as it is. It also works as a separate argument, because `Parse`
             // turns away only next arguments that start with two dashes.
             if (v.empty()) return std::string("--script needs a file name, or '-' for standard input");
             o.scriptPath = std::string(v);
             return std::string();
         }},
        {"--trace", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             if (v.empty()) return std::string("--trace needs a file name, or '-' for standard output");
             o.tracePath = std::string(v);
             return std::string();
         }},
        {"--data-dir", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             if (v.empty()) return std::string("--data-dir needs a folder name");
             o.dataDir = std::string(v);
             return std::string();
         }},
        {"--seed", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             // Read into a local first, so a refused value never reaches the options. "-1" is
             // refused because `from_chars` takes a minus sign only for signed types.
             std::uint64_t seed = 0;
             if (!ParseWhole(v, seed)) {
                 return "--seed needs a whole number from 0 to 18446744073709551615, got " + Quoted(v);
             }
             o.seed = seed;
             return std::string();
         }},
        {"--dt", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             double dt = 0.0;
             // The lower limit is allowed, so 0.0001 passes and 0.00005 does not. The message
             // gives both limits as digits and must follow the constants.
             if (!ParseSeconds(v, dt) || dt < kMinDt || dt > Clock::kMaxRealDelta) {
                 return "--dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got " + Quoted(v);
             }
             o.dt = dt;
             // Needed besides `dt`, which starts out at its default and so cannot show whether the
             // flag was given.
             o.dtGiven = true;
             return std::string();
         }},
        {"--seconds", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             double s = 0.0;
             if (!ParseSeconds(v, s) || s < 0.0)
                 return "--seconds needs a number of seconds of 0 or more, got " + Quoted(v);
             o.seconds = s;
             return std::string();
         }},
        {"--skill", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             double s = 0.0;
             // Both ends are valid. A value outside them is refused here rather than clamped, so a
             // typing slip such as 5 for 0.5 is reported.
             if (!ParseSeconds(v, s) || s < 0.0 || s > 1.0)
                 return "--skill needs a number from 0 to 1 (e.g. 0.5), got " + Quoted(v);
             o.skill = s;
             return std::string();
         }},
        {"--window", true, nullptr,
         [](std::string_view v, RunOptions& o) {
             // Both sides go into locals, so a good width with a bad height leaves the window
             // options as they were.
             int w = 0;
             int h = 0;
             if (!ParseWindow(v, w, h)) {
                 return "--window needs WIDTHxHEIGHT in pixels, each from 64 to 8192 (e.g. 540x960), got " +
                        Quoted(v);
             }
             o.windowWidth = w;
             o.windowHeight = h;
             o.windowSizeGiven = true;
             return std::string();
         }},
    };
    return flags;
}
}  // namespace

namespace CommandLine {
// A flag given twice is applied twice, so the later value stands. After a refusal the options hold
// whatever was read up to then; look at `Ok()` before using them.
CommandLineResult Parse(const std::vector<std::string>& args) {
    CommandLineResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Must come before the test below, which refuses whatever does not start with two dashes.
        if (arg == "-h") {
            result.options.showHelp = true;
            continue;
        }
        // Also catches a stray value, such as the 2 in `--seed 1 2`, and an empty argument. A bare
        // "--" passes and is then refused as an unknown option.
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            result.error = "unexpected argument " + Quoted(arg) + "; see --help";
            return result;
        }
        // Only the first '=' splits, so `--script=a=b` names the file "a=b". Without one, `eq` is
        // `npos` and `name` is the whole argument.
        const auto eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const Flag* flag = nullptr;
        for (const Flag& f : Flags()) {
            if (f.name == name) flag = &f;
        }
        if (flag == nullptr) {
            result.error = "unknown option " + Quoted(name) + "; see --help";
            return result;
        }
        if (!flag->takesValue) {
            // The '=' alone counts as a value, so `--headless=` is refused as well.
            if (eq != std::string_view::npos) {
                result.error = std::string(name) + " takes no value; see --help";
                return result;
            }
            flag->set(result.options);
            continue;
        }
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Moving `i` on consumes the value, so the loop does not read it again as a flag.
            value = args[++i];
            // `--data-dir --headless` is a forgotten value, not a folder named --headless.
            if (value.starts_with("--")) {
                result.error = std::string(name) + " needs a value, got the option " + Quoted(value) +
                               " (write " + std::string(name) + "=" + std::string(value) +
                               " for a value that starts with --)";
                return result;
            }
        } else {
            result.error = std::string(name) + " needs a value; see --help";
            return result;
        }
        // An empty string from the reader means the value was taken.
        result.error = flag->read(value, result.options);
        if (!result.error.empty()) return result;
    }
    // The first rule that fails gives the message. Later branches lean on earlier ones: past the
    // first, `--verify` and `--info` are known to have a replay.
    const RunOptions& o = result.options;
    if ((o.verify || o.info) && o.replayPath.empty()) {
        result.error = std::string(o.verify ? "--verify" : "--info") + " needs --replay FILE; see --help";
    } else if (o.verify && o.info) {
        result.error = "--verify and --info do not go together; give one";
    } else if (o.verify && !o.headless) {
        result.error = "--verify runs headless: add --headless";
    } else if (!o.replayPath.empty() && (!o.scriptPath.empty() || o.autoplay || o.seed)) {
        // `o.seed` asks whether a seed was given, not whether it is zero, so `--seed 0` is refused
        // here too.
        result.error =
            "a replay brings its own seed and input: --replay takes no --script, --autoplay or --seed";
    } else if (!o.replayPath.empty() && !o.verify && !o.info && o.headless) {
        // Only plain watching needs the window; `--info` is accepted with or without `--headless`.
        result.error = "--replay FILE is watched in a window; headless, give --verify or --info";
    }
    return result;
}

// Limits and defaults are typed out as text, so a change to the flag table or to the defaults in
// `RunOptions` has to be repeated here. This text ends with a newline; the version and build lines
// do not.
std::string HelpText() {
    return "usage: corvella [--headless] [--script FILE|-] [--trace FILE|-] [--seed N] [--data-dir DIR]\n"
           "                [--dt SECONDS] [--seconds S] [--autoplay] [--skill S] [--no-ads]\n"
           "                [--window WxH] [--version] [--help]\n"
           "       corvella --replay FILE            watch a replay in a window\n"
           "       corvella --headless --replay FILE --verify\n"
           "       corvella --replay FILE --info\n"
           "       corvella --build-id\n"
           "\n"
           "A one-finger arcade game: drag the paddle, keep the balls in play, knock the box's\n"
           "count down to zero.\n"
           "\n"
           "  --headless       no window and no sound; frames advance by --dt as fast as possible\n"
           "  --script FILE    run the commands of FILE in order ('-': standard input)\n"
           "  --trace FILE     write one JSON object per line for each event ('-': standard output)\n"
           "  --seed N         seed every random draw; the same seed, script and build repeat a run\n"
           "  --data-dir DIR   keep the stored values in DIR; without it a window keeps them in the\n"
           "                   per-user data folder, a headless run in a temporary folder of its\n"
           "                   own that is removed at its end\n"
           "  --dt SECONDS     real time of one headless frame, 0.0001 to 0.1 (default 1/60);\n"
           "                   in a window, the game time of every frame\n"
           "  --seconds S      stop after S seconds of real time\n"
           "  --autoplay       let the autopilot move the paddle and press play and restart\n"
           "  --skill S        how well the autopilot plays: 0 never touches the paddle, 1 (default)\n"
           "                   is perfect, between them a person of that skill plays\n"
           "  --no-ads         the rewarded video is never ready, so no second chance is offered\n"
           "  --window WxH     picture and window size in pixels (default: a 540x960 picture in the\n"
           "                   largest window of its shape that fits the screen, then as last left)\n"
           "  --version        print the version and exit\n"
           "  --help           print this help and exit (also -h)\n"
           "  --replay FILE    watch a recorded game at real speed (Space pauses, Right doubles the\n"
           "                   speed, Left halves it, Escape leaves); every game is recorded into\n"
           "                   the data folder's replays/ (see docs/replay.md)\n"
           "  --verify         with --headless --replay FILE: play it as fast as possible and print\n"
           "                   verified=yes|no level= score= game_s= frames= checkpoints=N/N\n"
           "                   (exit 0 verified, 3 it diverged, 2 unreadable or another build's)\n"
           "  --info           with --replay FILE: print replay_format= build= seed= paddle=\n"
           "  --build-id       print build=<identity>: the version and a hash of what decides play\n"
           "\n"
           "Headless with neither a script nor --seconds, the autopilot plays one game and the run\n"
           "prints one summary line. Exit status: 0 normal end, 2 bad command line or script error,\n"
           "1 any other failure.\n";
}

std::string VersionText() {
    return std::string("corvella ") + CORVELLA_VERSION;
}

// The conversion to `std::string` is needed: a literal and a `const char*` cannot be joined with
// '+'.
std::string BuildIdText() {
    return "build=" + std::string(BuildIdentity());
}
}  // namespace CommandLine
