// The game in a real window on an X server of the test's own, driven by real X events from
// xdotool: the keyboard presses the menu's Play, the pause screen's focus moves with Tab and
// Shift+Tab, and losing the focus or being unmapped (as a window manager minimises) pauses a
// game being played, which stays paused when the window comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Process.h"
#include "WholeGameRun.h"

namespace {
/// What the game does; the test acts between the lines, when the trace shows it got there.
/// Every `until` has a limit, so a missing X event ends the run with status 2, never hangs it.
constexpr const char* kScript = R"(store Tut 1
until focus name=OnPlayButtonClicked within 30
until screen name=GamePlayScreen within 30
until window event=blur within 30
until screen name=PauseScreen within 0
until focus name=OnResume within 1
until window event=focus within 30
wait 0.5
dump
until focus name=Restart within 30
until focus name=OnResume within 30
until screen name=GamePlayScreen within 30
until window event=minimize within 30
until screen name=PauseScreen within 0
until window event=restore within 30
wait 0.5
dump
until screen name=GamePlayScreen within 30
quit
)";

/// The game's trace as it writes it, a line at a time (blocking reads, no polling).
class TraceReader {
public:
    explicit TraceReader(int fd) : fd(fd) {}
    /// Reads up to the next line containing `text`; false at the end of the trace.
    bool Until(const std::string& text, std::string* line = nullptr) {
        for (std::string l; Next(l);) {
            lines.push_back(l);
            if (l.find(text) == std::string::npos) continue;
            if (line != nullptr) *line = l;
            return true;
        }
        return false;
    }
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }

private:
    bool Next(std::string& line) {
        for (;;) {
            const std::size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int fd;
    std::string pending;
    std::vector<std::string> lines;
};
}  // namespace

TEST(WindowFocus, RealKeysAndFocusChangesOfAnXWindowDriveTheScreensAndPause) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/Xvfb")) {
        FAIL() << "needs xvfb and xdotool: scripts/install-deps --test installs them";
    }
    bench::Xvfb xvfb("540x960x24");
    ASSERT_TRUE(xvfb.Running());
    const std::string& display = xvfb.Display();
    wholegame::TempFolder scratch("xwindow");
    const std::filesystem::path script = scratch.path / "script.txt";
    std::ofstream(script) << kScript;
    const std::vector<std::string> args{CORVELLA_BINARY, "--script", script.string(), "--trace", "-", "--seed", "3",
                                        "--data-dir", (scratch.path / "data").string(), "--window", "540x960"};
    // A window makes SDL connect to the session bus, whose library keeps a buffer for the life
    // of the process; the sanitizer build's leak check would report it at the game's exit.
    const std::filesystem::path suppressions = scratch.path / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const std::vector<std::string> env =
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + scratch.path.string(),
                            "LSAN_OPTIONS=suppressions=" + suppressions.string()});
    std::optional<bench::Child> game = bench::Spawn(args, env, (scratch.path / "stderr.txt").string());
    ASSERT_TRUE(game.has_value());
    TraceReader trace(game->out);
    const auto xdo = [&](std::vector<std::string> a) { return bench::XDoTool(display, a); };

    std::string window;
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--sync", "--name", "^Corvella"}, &window));
    window = window.substr(0, window.find('\n'));
    std::string root;
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--maxdepth", "0", "--name", ""}, &root));
    root = root.substr(0, root.find('\n'));
    const auto press = [&](const std::string& keys) {
        return xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", keys});
    };

    bool ok = trace.Until("\"ev\":\"focus\",\"name\":\"OnPlayButtonClicked\"") && press("Return");
    ok = ok && trace.Until("\"name\":\"GamePlayScreen\"");
    // Another window takes the keyboard: the game pauses by itself.
    ok = ok && xdo({"windowfocus", root});
    ok = ok && trace.Until("\"ev\":\"window\",\"event\":\"blur\"");
    ok = ok && trace.Until("\"name\":\"PauseScreen\"");
    ok = ok && xdo({"windowfocus", "--sync", window});
    std::string dump;
    ok = ok && trace.Until("\"ev\":\"dump\"", &dump);
    ASSERT_TRUE(ok) << trace.All();
    EXPECT_NE(dump.find("\"screen\":\"PauseScreen\""), std::string::npos) << "focus back resumes nothing" << dump;
    EXPECT_NE(dump.find("\"timeScale\":0"), std::string::npos) << dump;

    ok = press("Tab") && trace.Until("\"name\":\"Restart\"") && press("shift+Tab") &&
         trace.Until("\"ev\":\"focus\",\"name\":\"OnResume\"") && press("Return") &&
         trace.Until("\"ev\":\"screen\",\"name\":\"GamePlayScreen\"");
    // Unmapped, as a window manager hides a minimised window; then mapped again.
    ok = ok && xdo({"windowunmap", "--sync", window}) && trace.Until("\"event\":\"minimize\"") &&
         trace.Until("\"name\":\"PauseScreen\"") && xdo({"windowmap", "--sync", window}) &&
         trace.Until("\"ev\":\"dump\"", &dump);
    ASSERT_TRUE(ok) << trace.All();
    EXPECT_NE(dump.find("\"screen\":\"PauseScreen\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"timeScale\":0"), std::string::npos) << dump;
    ok = press("Escape") && trace.Until("\"ev\":\"end\"");
    EXPECT_TRUE(ok) << trace.All();
    ::close(game->out);
    int status = 0;
    ::waitpid(game->pid, &status, 0);
    std::ifstream errFile(scratch.path / "stderr.txt");
    std::stringstream err;
    err << errFile.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err.str();
}
