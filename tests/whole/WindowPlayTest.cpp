// The game in a real window on an X server of the test's own, played with real key presses
// and clicks: the paddle stops at the wall, and leaving by pause ends the game at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../app/RunHelpers.h"
#include "Process.h"
#include "TracePipe.h"
#include "content/playfield/PlayFieldLayout.h"
#include "platform/TraceEvents.h"

namespace {
using testrun::Field;

TEST(WindowPlay, KeysStopThePaddleAtTheWallAndPauseThenMainMenuEndsTheGame) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "needs xvfb and xdotool (scripts/install-deps installs them)";
    }
    bench::Xvfb xvfb("600x1000x24");
    ASSERT_TRUE(xvfb.Running());
    const std::filesystem::path folder = testrun::FreshFolder("window-play");
    const std::filesystem::path script = folder / "play.script";
    // The script only marks the moments the test acts on; the input comes from the X server.
    // The game steps 0.1 s a frame (--dt), some 6 game seconds a real one: the 10 s with Right
    // held leave the key's way through xdotool more than a real second.
    std::ofstream(script) << "store Tut 1\n"
                             "until screen name=MenuScreen within 300\n"
                             "wait 1\n"
                             "dump\n"
                             "until level level=1 within 300\n"
                             "wait 10\n"
                             "dump\n"
                             "until screen name=PauseScreen within 300\n"
                             "wait 1\n"
                             "dump\n"
                             "until screen name=MenuScreen within 300\n"
                             "wait 5\n"
                             "dump\n"
                             "quit\n";
    std::optional<bench::Child> game =
        bench::Spawn({CORVELLA_BINARY, "--window", "540x960", "--dt", "0.1", "--seed", "7", "--data-dir",
                      (folder / "data").string(), "--script", script.string(), "--trace", "-"},
                     bench::Environment({"DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy"}),
                     (folder / "stderr").string());
    ASSERT_TRUE(game.has_value());
    TracePipe trace(game->out);
    auto xdo = [&](std::vector<std::string> args) { return bench::XDoTool(xvfb.Display(), args); };

    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kScreen, "MenuScreen"));
    std::string ids;
    ASSERT_TRUE(bench::XDoTool(
        xvfb.Display(), {"search", "--sync", "--onlyvisible", "--pid", std::to_string(game->pid)}, &ids));
    std::string window;
    std::istringstream(ids) >> window;
    ASSERT_FALSE(window.empty());
    // Play, in the window's own pixels, once the menu has opened and stands still.
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump)) << trace.All();
    ASSERT_TRUE(xdo({"mousemove", "--window", window, "270", "670", "click", "1"}));
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kLevel)) << "the click on Play was lost\n" << trace.All();
    // Right held: the paddle runs to the right wall and catches the first ball on its way.
    ASSERT_TRUE(xdo({"keydown", "--window", window, "Right"}));
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump));
    ASSERT_TRUE(xdo({"keyup", "--window", window, "Right"}));
    const std::string held = trace.lines.back();
    ASSERT_TRUE(xdo({"key", "--window", window, "Escape"}));
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump));
    const std::string paused = trace.lines.back();
    // The pause window's "Main menu".
    ASSERT_TRUE(xdo({"mousemove", "--window", window, "270", "610", "click", "1"}));
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kScreen, "MenuScreen"));
    const std::size_t menuAt = trace.lines.size();
    trace.ToEnd();
    ::close(game->out);
    int status = -1;
    ::waitpid(game->pid, &status, 0);
    std::stringstream err;
    err << std::ifstream(folder / "stderr").rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err.str();

    // Every frame so far stepped the game by --dt, however long it took.
    EXPECT_NEAR(std::stod(Field(held, "t")), 0.1 * std::stod(Field(held, "f")), 1e-3) << held;
    const std::string paddle = Field(held, "paddle");
    const float halfWidth = 0.5f * PlayFieldLayout::kPaddleSize.x * std::stof(Field(paddle, "scaleX"));
    EXPECT_NEAR(std::stof(Field(paddle, "x")), 2.7125f - halfWidth, 1e-3f) << held;
    EXPECT_EQ(Field(paused, "screen"), "\"PauseScreen\"");
    EXPECT_EQ(Field(paused, "isGameOver"), "false") << "a game in play was paused: " << paused;
    EXPECT_NE(Field(paused, "balls"), "0") << paused;

    ASSERT_GT(trace.lines.size(), menuAt);
    for (std::size_t i = menuAt; i < trace.lines.size(); ++i) {
        const std::string& line = trace.lines[i];
        const std::string ev = Field(line, "ev");
        for (const char* of : {"store", "level", "hit", "count", "catch", "sfx", "raise", "lost"}) {
            EXPECT_NE(ev, "\"" + std::string(of) + "\"") << line;
        }
        if (ev == "\"dump\"") {
            EXPECT_EQ(Field(line, "balls"), "0") << line;
            EXPECT_EQ(Field(line, "powerups"), "0") << line;
            EXPECT_EQ(Field(line, "screen"), "\"MenuScreen\"") << line;
        }
    }
}
}  // namespace
