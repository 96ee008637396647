// The game's program as outside tools start it: its command line, standard input and
// output, messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "RunHelpers.h"

namespace {
// A status of -1 means that the pipe could not be opened or that the command did not exit
// normally.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error together
};

/// Runs the game with `args` (shell words), `input` on its standard input.
/// `prefix` goes before the program (an `env …` that changes its environment).
Outcome RunGameProgram(const std::string& args, const std::string& input = "",
                       const std::string& prefix = "") {
    const std::string folder = testrun::FreshFolder("process").string();
    const std::string inputFile = folder + "/stdin.txt";
    if (std::FILE* f = std::fopen(inputFile.c_str(), "w")) {
        std::fputs(input.c_str(), f);
        std::fclose(f);
    }
    const std::string command = prefix + " " + std::string(CORVELLA_BINARY) + " " + args + " --data-dir " +
                                folder + "/data < " + inputFile + " 2>&1";
    Outcome o;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) o.output.append(buf, n);
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}
}  // namespace

// Comparing the whole output also proves that nothing else was printed on either stream.
TEST(Program, RefusesAnUnknownFlagOrBadValueInOneLineWithStatusTwo) {
    Outcome o = RunGameProgram("--headless --x");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.output, "corvella: unknown option '--x'; see --help\n");
    o = RunGameProgram("--headless --dt fast");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.output, "corvella: --dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got 'fast'\n");
}

TEST(Program, HelpAndVersionExitNormally) {
    Outcome o = RunGameProgram("--help");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.output.find("usage: corvella [--headless]"), std::string::npos);
    o = RunGameProgram("--version");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output, std::string("corvella ") + CORVELLA_VERSION + "\n");
    o = RunGameProgram("-h");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output.rfind("usage: corvella [--headless]", 0), 0u) << o.output;
}

TEST(Program, WithNoDisplayTheGamesOwnLineIsTheOnlyOne) {
    // No X11 display, no Wayland session: the Wayland client library has a line of its own
    // to say about the missing runtime folder, which the game says inside its line.
    const Outcome o =
        RunGameProgram("--seconds 1", "", "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output.rfind("corvella: no display available (", 0), 0u) << o.output;
    EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << o.output;
    EXPECT_NE(o.output.find("; to play without a display, run with --headless"), std::string::npos);
}

TEST(Program, ScriptOnStandardInputTraceOnStandardOutputAndAScriptError) {
    const Outcome o =
        RunGameProgram("--headless --seed 5 --script - --trace -", "frames 2\ndump\njump\nframes 9\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("\"ev\":\"dump\""), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("corvella: script line 3: unknown command 'jump'"), std::string::npos)
        << o.output;
    // The same error is expected twice in the joined output: as a plain message above and as a
    // trace event here.
    EXPECT_NE(o.output.find("\"ev\":\"error\",\"line\":3,\"message\":\"unknown command 'jump'"),
              std::string::npos);
    EXPECT_NE(o.output.find("\"ev\":\"end\",\"frames\":2,\"reason\":\"error\"}"), std::string::npos)
        << o.output;
}

TEST(Program, SecondsEndAHeadlessRunWithoutScriptAndWithoutSummary) {
    // With no script given, the time limit alone has to end the run, and the trace names it as the
    // reason.
    Outcome o = RunGameProgram("--headless --seconds 2 --trace -");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.output.find("\"reason\":\"seconds\""), std::string::npos);
    EXPECT_EQ(o.output.find("level="), std::string::npos) << "a run with --seconds prints no summary";
}
