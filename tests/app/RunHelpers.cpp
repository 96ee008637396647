/*
 * Writes a script to a new numbered folder, plays it through an Application in this process, and
 * returns the exit status, both captured output streams and the trace split into lines. The
 * readers then treat those lines as plain text: one scanner finds where a field's value begins and
 * ends, and the event filter, the field getter and the time stripper build on it. Run folders
 * share one root per process, made on first use, so their files stay readable until the program
 * exits.
 */
#include "RunHelpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "content/GameContent.h"

namespace testrun {
namespace {
/// The test program's own temporary folder, removed when the program ends.
struct TempRoot {
    std::filesystem::path path;
    TempRoot()
        : path(std::filesystem::temp_directory_path() / ("corvella-apptest-" + std::to_string(getpid()))) {
        // An earlier process with the same id may have been killed and left its folder behind.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // The error code overload keeps a failed removal from throwing out of a destructor. Processes
    // forked by the skill test leave through _exit, so they skip this and the parent's folder
    // survives them.
    ~TempRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& Root() {
    static const TempRoot root;
    return root.path;
}

/// Where the value of a top-level field starts and ends in a JSON line.
bool FindField(const std::string& line, const std::string& key, std::size_t& begin, std::size_t& end) {
    // Depth 1 is inside the outermost object, so a nested key of the same name is passed over. In
    // {"a":1,"b":[2,3]} the key b gives begin 11 and end 16, the closing brace.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const std::string quoted = "\"" + key + "\":";
            if (depth == 1 && line.compare(i, quoted.size(), quoted) == 0 &&
                (line[i - 1] == '{' || line[i - 1] == ',')) {
                begin = i + quoted.size();
                int d = 0;
                bool s = false;
                std::size_t j = begin;
                for (; j < line.size(); ++j) {
                    const char v = line[j];
                    if (s) {
                        if (v == '\\') {
                            ++j;
                        } else if (v == '"') {
                            s = false;
                        }
                        continue;
                    }
                    if (v == '"') s = true;
                    if (v == '{' || v == '[') ++d;
                    if (v == '}' || v == ']') {
                        // A last field has no comma after it; the brace of the enclosing object
                        // ends it.
                        if (d == 0) break;
                        --d;
                    }
                    if (v == ',' && d == 0) break;
                }
                end = j;
                return true;
            }
            inString = true;
        }
    }
    return false;
}
}  // namespace

std::filesystem::path FreshFolder(const std::string& name) {
    static int counter = 0;
    const auto p = Root() / (name + "-" + std::to_string(++counter));
    std::filesystem::create_directories(p);
    return p;
}

Result RunScript(const std::string& script, unsigned long long seed, void (*adjust)(RunOptions&),
                 const Application::ContentRegistration& content) {
    Result r;
    const std::filesystem::path folder = FreshFolder("run");
    r.dataDir = folder / "data";
    { std::ofstream(folder / "script.txt") << script; }
    RunOptions options;
    options.headless = true;
    options.seed = seed;
    options.scriptPath = (folder / "script.txt").string();
    options.tracePath = (folder / "trace.jsonl").string();
    options.dataDir = r.dataDir.string();
    // Comes after the defaults so that a test's changes win; the trace is later read from the
    // adjusted path.
    if (adjust) adjust(options);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        // The application is destroyed before the output and trace are read, so whatever it writes
        // while closing down is included.
        Application app(options, content);
        r.status = app.Run();
    }
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    std::ifstream in(options.tracePath);
    for (std::string line; std::getline(in, line);) r.trace.push_back(line);
    return r;
}

Result RunGame(const std::string& script, unsigned long long seed, void (*adjust)(RunOptions&)) {
    return RunScript(script, seed, adjust, RegisterGameContent);
}

std::vector<std::string> Events(const Result& r, const std::string& ev) {
    std::vector<std::string> out;
    for (const std::string& line : r.trace) {
        if (Field(line, "ev") == "\"" + ev + "\"") out.push_back(line);
    }
    return out;
}

std::string WithoutRealTime(const std::string& line) {
    std::string out = line;
    for (const std::string key : {"rt", "dataDir"}) {
        std::size_t begin = 0;
        std::size_t end = 0;
        if (!FindField(out, key, begin, end)) continue;
        // The character after the value goes too: {"rt":5,"a":1} becomes {"a":1}.
        const std::size_t keyStart = out.rfind("\"" + key + "\":", begin);
        out = out.substr(0, keyStart) + out.substr(end + 1);
    }
    return out;
}

// Strings keep their quotes, so an empty string differs from an absent field, and a nested object
// can be passed back in.
std::string Field(const std::string& line, const std::string& key) {
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindField(line, key, begin, end)) return "";
    return line.substr(begin, end - begin);
}
}  // namespace testrun
