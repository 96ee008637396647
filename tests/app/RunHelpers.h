#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"

/// Runs the real game headless in this process, as `corvella --headless` would, with a
/// script and a trace in a fresh data folder, and reads back what it wrote.
namespace testrun {

struct Result {
    int status = -1;
    std::vector<std::string> trace;
    std::string err;
    std::string out;
    std::filesystem::path dataDir;
};

/// A fresh, empty folder under the system's temporary folder, removed at the end of the test
/// program.
std::filesystem::path FreshFolder(const std::string& name);

/// Runs `script` headless at 1/60 s with seed `seed` on the scene `content` registers;
/// `adjust` may change the options.
Result RunScript(const std::string& script, unsigned long long seed, void (*adjust)(RunOptions&),
                 const Application::ContentRegistration& content);

/// The same on the real game's scene.
Result RunGame(const std::string& script, unsigned long long seed = 1, void (*adjust)(RunOptions&) = nullptr);

/// Skips the first-game tutorial and starts a game from the menu.
inline const std::string kStartGame =
    "store Tut 1\n"
    "until screen name=MenuScreen within 1\n"
    "click OnPlayButtonClicked\n"
    "until raise name=OnGameStart within 0.1\n";

/// The trace lines whose `ev` is `ev`.
std::vector<std::string> Events(const Result& r, const std::string& ev);
/// A line without what differs between two runs of one seed and script: its `rt` field (the
/// only reading of the wall clock) and the `dataDir` of the start (each run's own folder).
std::string WithoutRealTime(const std::string& line);
/// The JSON text of one top-level field of a trace line, or "" when absent.
std::string Field(const std::string& line, const std::string& key);

}  // namespace testrun
