#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Everything the command line can ask of a run.
struct RunOptions {
    static constexpr double kDefaultDt = 1.0 / 60.0;
    static constexpr int kDefaultWindowWidth = 540;
    static constexpr int kDefaultWindowHeight = 960;

    bool headless = false;
    /// Script file; "-" reads standard input. Empty: no script.
    std::string scriptPath;
    /// Trace file; "-" writes standard output. Empty: no trace.
    std::string tracePath;
    std::optional<std::uint64_t> seed;
    /// Empty: the per-user data folder in a window, a temporary folder of the run's own headless.
    std::string dataDir;
    /// Real seconds each headless frame stands for.
    double dt = kDefaultDt;
    /// Whether --dt was given: a window's frames then advance the game by `dt` each too.
    bool dtGiven = false;
    /// Stop after this many seconds of real time.
    std::optional<double> seconds;
    bool autoplay = false;
    /// How well the autopilot plays, 0 (never touches the paddle) to 1 (perfect).
    double skill = 1.0;
    bool noAds = false;
    int windowWidth = kDefaultWindowWidth;
    int windowHeight = kDefaultWindowHeight;
    /// `--window` was given: the window opens at that size, whatever was remembered.
    bool windowSizeGiven = false;
    bool showVersion = false;
    bool showHelp = false;
    /// A replay to watch (in a window), verify (`--verify`) or describe (`--info`).
    std::string replayPath;
    bool verify = false;
    bool info = false;
    bool showBuildId = false;
};

/// The outcome of reading the command line: the options, or the one-line reason they were
/// refused (without the program's name).
struct CommandLineResult {
    RunOptions options;
    std::string error;
    bool Ok() const { return error.empty(); }
};

/// Reads `corvella [--headless] [--script FILE|-] [--trace FILE|-] [--seed N] [--data-dir DIR]
/// [--dt SECONDS] [--seconds S] [--autoplay] [--skill S] [--no-ads] [--window WxH] [--version]
/// [--help]`, and the replay's `--replay FILE [--verify|--info]` and `--build-id`.
/// A value may follow its flag as the next argument or after '='; a next argument that starts
/// with "--" is taken for a value only after '='. `-h` is `--help`.
namespace CommandLine {
CommandLineResult Parse(const std::vector<std::string>& args);
/// The text `--help` prints.
std::string HelpText();
/// The line `--version` prints.
std::string VersionText();
/// The line `--build-id` prints: `build=<identity>`.
std::string BuildIdText();
}  // namespace CommandLine
