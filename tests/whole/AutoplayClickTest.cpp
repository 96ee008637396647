#include <gtest/gtest.h>

#include "WholeGameRun.h"

namespace {
// A script that clicks while the autopilot drags the paddle: the click is the player's, so the
// autopilot's finger must leave the screen for it, or the press starts on the play field and
// no button sees it.
TEST(AutoplayClick, AScriptClickWhileTheAutopilotDragsPressesTheButton) {
    wholegame::TempFolder scratch("autoclick");
    const wholegame::Run run = wholegame::RunGame(scratch.path, scratch.path / "data",
                                                  "autoplay on\n"
                                                  "until level level=1\n"
                                                  "wait 3\n"
                                                  "click Pause\n"
                                                  "until screen name=PauseScreen within 2\n"
                                                  "wait 1\n"
                                                  "click Restart\n"
                                                  "until raise name=OnGameStart within 2\n"
                                                  "quit\n");
    EXPECT_EQ(run.status, 0) << run.Err();
}
}  // namespace
