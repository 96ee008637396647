// The X server going away under a window run: the game says so in one line, ends its trace
// with `end` and leaves with status 1, instead of Xlib's own message and nothing more.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "WholeGameRun.h"

namespace {
TEST(DisplayLost, TheRunEndsWithItsEndEventAndOneLine) {
    ChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", "600x1000x24", "-nolisten", "tcp"}, {});
    if (!server.ReadUntil("")) GTEST_SKIP() << "no Xvfb: " << server.Errors();
    const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));
    wholegame::TempFolder scratch("displaylost");
    ChildProcess game({"--seed", "1", "--trace", "-", "--data-dir", (scratch.path / "data").string()},
                      {.env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", std::string("dummy")}}});
    ASSERT_TRUE(game.ReadUntil("\"ev\":\"screen\",\"name\":\"MenuScreen\"")) << game.Errors();
    server.Signal(SIGKILL);
    server.Wait();
    EXPECT_EQ(game.Wait(), 1) << game.Errors();
    const std::vector<std::string> lines = wholegame::Lines(game.Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"ev\":\"end\""), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("\"reason\":\"error\""), std::string::npos) << lines.back();
    const std::vector<std::string> said = wholegame::OurLines(game.Errors());
    ASSERT_EQ(said.size(), 1u) << game.Errors();
    EXPECT_NE(said[0].find("the connection to the display was lost"), std::string::npos) << said[0];
    EXPECT_EQ(game.Errors().find("XIO"), std::string::npos) << game.Errors();
}
}  // namespace
