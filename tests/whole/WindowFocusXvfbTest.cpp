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
#include "TracePipe.h"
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

}  // namespace

// The script and the test take turns: each `until` in `kScript` holds the game until an X event
// sent from here has had its effect, and each `trace.Until` holds the test until the game has
// reported it. A change to the order of one side needs the same change in the other, or both wait
// until their limits run out.
TEST(WindowFocus, RealKeysAndFocusChangesOfAnXWindowDriveTheScreensAndPause) {
    // A missing tool fails this test and does not skip it, so a machine without the tools cannot
    // pass unnoticed.
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/Xvfb")) {
        FAIL() << "needs xvfb and xdotool: scripts/install-deps --test installs them";
    }
    bench::Xvfb xvfb("540x960x24");
    ASSERT_TRUE(xvfb.Running());
    const std::string& display = xvfb.Display();
    wholegame::TempFolder scratch("xwindow");
    const std::filesystem::path script = scratch.path / "script.txt";
    // The stream is a temporary, closed at the end of the statement, so the whole script is on
    // disk before the game starts.
    std::ofstream(script) << kScript;
    const std::vector<std::string> args{CORVELLA_BINARY,
                                        "--script",
                                        script.string(),
                                        "--trace",
                                        "-",
                                        "--seed",
                                        "3",
                                        "--data-dir",
                                        (scratch.path / "data").string(),
                                        "--window",
                                        "540x960"};
    // HOME lies in the scratch folder, which keeps the user's own settings and files out of the
    // run.
    const std::vector<std::string> env =
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + scratch.path.string()});
    // stderr goes to a file of its own, so that the pipe carries only what the game prints on
    // stdout, the trace among it.
    std::optional<bench::Child> game = bench::Spawn(args, env, (scratch.path / "stderr.txt").string());
    ASSERT_TRUE(game.has_value());
    TracePipe trace(game->out);
    const auto xdo = [&](std::vector<std::string> a) { return bench::XDoTool(display, a); };

    std::string window;
    // `--sync` waits until a window with a matching title exists, as the game may still be
    // starting. The answer has one window id per line, and the first is taken.
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--sync", "--name", "^Corvella"}, &window));
    window = window.substr(0, window.find('\n'));
    std::string root;
    // Depth 0 keeps the search to the root window. Giving it the focus later takes the keyboard
    // from the game without a second program.
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--maxdepth", "0", "--name", ""}, &root));
    root = root.substr(0, root.find('\n'));
    // Without a window argument xdotool sends the key to whatever has the focus, so the game's
    // window is focused first in the same call. That also means `press` would undo a blur: the
    // steps that take the focus away go through `xdo`.
    const auto press = [&](const std::string& keys) {
        return xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", keys});
    };

    // The chain stops at the first step that fails. `Until` reads on from the line after its last
    // match, so the order of the events is checked too, and waiting for one that has already gone
    // by would fail. Return is sent only once the Play button has the focus, or it would have
    // nothing to press.
    bool ok = trace.Until("\"ev\":\"focus\",\"name\":\"OnPlayButtonClicked\"") && press("Return");
    ok = ok && trace.Until("\"name\":\"GamePlayScreen\"");
    // Another window takes the keyboard: the game pauses by itself.
    ok = ok && xdo({"windowfocus", root});
    ok = ok && trace.Until("\"ev\":\"window\",\"event\":\"blur\"");
    ok = ok && trace.Until("\"name\":\"PauseScreen\"");
    ok = ok && xdo({"windowfocus", "--sync", window});
    std::string dump;
    // The script dumps half a second after the focus came back, which gives a game that wrongly
    // resumes the time to show it.
    ok = ok && trace.Until("\"ev\":\"dump\"", &dump);
    ASSERT_TRUE(ok) << trace.All();
    EXPECT_NE(dump.find("\"screen\":\"PauseScreen\""), std::string::npos)
        << "focus back resumes nothing" << dump;
    // The screen alone would not show that play stands still behind it; the time scale does.
    EXPECT_NE(dump.find("\"timeScale\":0"), std::string::npos) << dump;

    // Resume has the focus when the pause screen opens: Tab leaves it for Restart, Shift+Tab
    // returns to it, and Return then goes back to the game.
    ok = press("Tab") && trace.Until("\"name\":\"Restart\"") && press("shift+Tab") &&
         trace.Until("\"ev\":\"focus\",\"name\":\"OnResume\"") && press("Return") &&
         trace.Until("\"ev\":\"screen\",\"name\":\"GamePlayScreen\"");
    // Unmapped, as a window manager hides a minimised window; then mapped again.
    ok = ok && xdo({"windowunmap", "--sync", window}) && trace.Until("\"event\":\"minimize\"") &&
         trace.Until("\"name\":\"PauseScreen\"") && xdo({"windowmap", "--sync", window}) &&
         trace.Until("\"ev\":\"dump\"", &dump);
    // `Until` writes `dump` only on a match, so after a failure it would still hold the first
    // pause's line. Stopping here keeps the checks below from passing on that one.
    ASSERT_TRUE(ok) << trace.All();
    EXPECT_NE(dump.find("\"screen\":\"PauseScreen\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"timeScale\":0"), std::string::npos) << dump;
    // Escape has to lead from the pause screen back to the game, because the script quits only
    // after seeing that screen. If it does not, the last `until` runs out and the exit status
    // below shows it.
    ok = press("Escape") && trace.Until("\"ev\":\"end\"");
    // Not an ASSERT: the pipe must still be closed and the process waited for.
    EXPECT_TRUE(ok) << trace.All();
    ::close(game->out);
    // With the pipe closed first, a game that is still writing does not wait for a reader that has
    // stopped reading.
    int status = 0;
    ::waitpid(game->pid, &status, 0);
    std::ifstream errFile(scratch.path / "stderr.txt");
    std::stringstream err;
    err << errFile.rdbuf();
    // The number printed is the raw wait status, in which the exit code sits in the upper byte: a
    // script that timed out with 2 reads as 512.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err.str();
}

namespace {
// The run steps the game 0.1 s a frame (--dt): a game nobody plays ends in some 120 frames
// with this seed. The limits count those steps, 6 of them a real second at 60 Hz.
constexpr const char* kShareScript = R"(store Tut 1
ads ready no
until focus name=OnPlayButtonClicked within 600
until screen name=GameOverScreen within 1200
until focus name=OnRestart within 50
until focus name=ShareButton within 600
until share within 600
wait 6000
quit
)";
}  // namespace

// Off the phone the share of the game-over screen goes where a desktop player looks: the
// picture into the pictures folder the desktop names, the message onto the X clipboard.
TEST(WindowFocus, AShareInAWindowPutsThePictureInThePicturesFolderAndTheMessageOnTheClipboard) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/xclip")) {
        FAIL() << "needs xvfb, xdotool and xclip: scripts/install-deps --test installs them";
    }
    bench::Xvfb xvfb("540x960x24");
    ASSERT_TRUE(xvfb.Running());
    const std::string& display = xvfb.Display();
    wholegame::TempFolder home("xshare");
    std::filesystem::create_directories(home.path / ".config");
    std::filesystem::create_directories(home.path / "Bilder");
    std::ofstream(home.path / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    std::ofstream(home.path / "script.txt") << kShareScript;
    const std::vector<std::string> args{CORVELLA_BINARY,
                                        "--script",
                                        (home.path / "script.txt").string(),
                                        "--trace",
                                        "-",
                                        "--dt",
                                        "0.1",
                                        "--seed",
                                        "1",
                                        "--data-dir",
                                        (home.path / "data").string(),
                                        "--window",
                                        "540x960"};
    const std::vector<std::string> env =
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + home.path.string(),
                            "XDG_CONFIG_HOME=" + (home.path / ".config").string()});
    std::optional<bench::Child> game = bench::Spawn(args, env, (home.path / "stderr.txt").string());
    ASSERT_TRUE(game.has_value());
    TracePipe trace(game->out);
    std::string window;
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--sync", "--name", "^Corvella"}, &window));
    window = window.substr(0, window.find('\n'));
    const auto press = [&](const std::string& key) {
        return bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", key});
    };
    std::string share, notice;
    bool ok = trace.Until("\"name\":\"OnPlayButtonClicked\"") && press("Return") &&
              trace.Until("\"focus\",\"name\":\"OnRestart\"") && press("Tab") &&
              trace.Until("\"name\":\"ShareButton\"") && press("Return") &&
              trace.Until("\"ev\":\"notice\"", &notice) && trace.Until("\"ev\":\"share\"", &share);
    ASSERT_TRUE(ok) << trace.All();
    // Read while the game still owns the clipboard: an owner that quits while xclip waits for
    // its answer leaves xclip waiting for ever (the timeout turns that into a failure).
    std::string clipboard;
    const bool read =
        bench::RunToEnd({"/usr/bin/timeout", "20", "/usr/bin/xclip", "-o", "-selection", "clipboard"},
                        bench::Environment({"DISPLAY=" + display}), &clipboard);
    EXPECT_TRUE(read);
    EXPECT_EQ(clipboard.rfind("Corvella.. It is an Amazing game\nMy Best Score is ", 0), 0u) << clipboard;
    EXPECT_NE(share.find("\"via\":\"sheet\""), std::string::npos) << share;
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path / "Bilder")) {
        ++pictures;
        EXPECT_EQ(entry.path().extension(), ".png");
        EXPECT_NE(notice.find(entry.path().string()), std::string::npos)
            << "the notice says where: " << notice;
    }
    EXPECT_EQ(pictures, 1u);
    // The clipboard is read: the game may go.
    ::kill(game->pid, SIGTERM);
    trace.Until("\"ev\":\"end\"");
    ::close(game->out);
    int status = 0;
    ::waitpid(game->pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// With no link handler on the desktop the rate button puts the game's page on the clipboard.
TEST(WindowFocus, RateWithoutALinkHandlerPutsTheLinkOnTheClipboardAndSaysSo) {
    if (std::string(CORVELLA_HOMEPAGE).empty()) {
        GTEST_SKIP() << "built without a homepage (CORVELLA_HOMEPAGE): no link to copy; "
                        "ScreenNavigation.RateOpensTheGamesHomepage… tests what Rate says then";
    }
    bench::Xvfb xvfb("540x960x24");
    ASSERT_TRUE(xvfb.Running());
    const std::string& display = xvfb.Display();
    wholegame::TempFolder scratch("xrate");
    std::ofstream(scratch.path / "script.txt") << "until openurl within 30\nuntil notice within 1\n"
                                                  "until focus name=showLeaderBoard within 30\nquit\n";
    const std::vector<std::string> args{CORVELLA_BINARY,
                                        "--script",
                                        (scratch.path / "script.txt").string(),
                                        "--trace",
                                        "-",
                                        "--seed",
                                        "3",
                                        "--data-dir",
                                        (scratch.path / "data").string()};
    // A PATH without xdg-open, whatever this machine has installed.
    const std::vector<std::string> env =
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + scratch.path.string(),
                            "PATH=" + scratch.path.string()});
    std::optional<bench::Child> game = bench::Spawn(args, env, (scratch.path / "stderr.txt").string());
    ASSERT_TRUE(game.has_value());
    TracePipe trace(game->out);
    std::string window;
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--sync", "--name", "^Corvella"}, &window));
    window = window.substr(0, window.find('\n'));
    std::string opened, notice;
    const bool ok =
        trace.Until("\"name\":\"OnPlayButtonClicked\"") &&
        // Back past the two replay buttons of the menu's last row, a key at a time.
        bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "shift+Tab"}) &&
        trace.Until("\"name\":\"WatchBestGame\"") &&
        bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "shift+Tab"}) &&
        trace.Until("\"name\":\"WatchLastGame\"") &&
        bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "shift+Tab"}) &&
        trace.Until("\"name\":\"RateUS\"") &&
        bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "Return"}) &&
        trace.Until("\"ev\":\"openurl\"", &opened) && trace.Until("\"ev\":\"notice\"", &notice);
    ASSERT_TRUE(ok) << trace.All();
    EXPECT_NE(opened.find("\"opened\":false"), std::string::npos) << opened;
    EXPECT_NE(notice.find(std::string("\"text\":\"Link copied\\n") + CORVELLA_HOMEPAGE + "\""),
              std::string::npos)
        << notice;
    std::string clipboard;
    EXPECT_TRUE(bench::RunToEnd({"/usr/bin/xclip", "-o", "-selection", "clipboard"},
                                bench::Environment({"DISPLAY=" + display}), &clipboard));
    EXPECT_EQ(clipboard, CORVELLA_HOMEPAGE);
    // The focus goes back one button, and the script ends the run.
    EXPECT_TRUE(
        bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "shift+Tab"}));
    trace.Until("\"ev\":\"end\"");
    ::close(game->out);
    int status = 0;
    ::waitpid(game->pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
