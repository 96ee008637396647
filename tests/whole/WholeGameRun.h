#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/GameContent.h"
#include "platform/SafeFile.h"

/// Runs the whole game in this process as `corvella` would, under conditions a test sets up
/// around it (a data folder, the environment), and keeps what it said on stderr.
namespace wholegame {

struct Run {
    int status = -1;
    /// Every line written to stderr.
    std::vector<std::string> errLines;

    /// The lines that contain `text`.
    int LinesWith(const std::string& text) const {
        int n = 0;
        for (const std::string& l : errLines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string Err() const {
        std::string all;
        for (const std::string& l : errLines) all += l + "\n";
        return all;
    }
};

/// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path(
              std::filesystem::temp_directory_path() /
              ("corvella-whole-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path path;

private:
    static inline int count = 0;
};

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// What a file holds, or "<unreadable>".
inline std::string Contents(const std::filesystem::path& file) {
    return SafeFile::ReadAll(file, 1 << 20).value_or("<unreadable>");
}

/// The lines of `err` that the game itself wrote (the system's libraries may add theirs).
inline std::vector<std::string> OurLines(const std::string& err) {
    std::vector<std::string> ours;
    for (const std::string& line : Lines(err)) {
        if (line.rfind("corvella: ", 0) == 0) ours.push_back(line);
    }
    return ours;
}

/// Runs the game with `script` (headless unless `options` says otherwise) on `dataDir`; the
/// script is written next to `scratch`.
inline Run RunGame(
    const std::filesystem::path& scratch, const std::filesystem::path& dataDir, const std::string& script,
    RunOptions options = [] {
        RunOptions o;
        o.headless = true;
        o.seed = 1;
        return o;
    }()) {
    const std::filesystem::path scriptFile = scratch / "script.txt";
    { std::ofstream(scriptFile) << script; }
    options.scriptPath = scriptFile.string();
    options.dataDir = dataDir.string();
    Run run;
    testing::internal::CaptureStderr();
    {
        Application app(options, RegisterGameContent);
        app.SetPrintSummary(false);
        run.status = app.Run();
    }
    run.errLines = Lines(testing::internal::GetCapturedStderr());
    return run;
}

}  // namespace wholegame
