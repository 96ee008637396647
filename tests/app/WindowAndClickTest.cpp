// Clicks of a script that land on windows still opening, and what the game does when its
// window loses the focus or is minimised.
#include <gtest/gtest.h>

#include <string>

#include "RunHelpers.h"
#include "platform/TraceEvents.h"

namespace {
using testrun::Events;
using testrun::Field;

const std::string kSkipTutorial = "store Tut 1\n";
}  // namespace

TEST(ScriptClick, ButtonsOfWindowsStillOpeningTakeTheClick) {
    // Each click comes on the first frame after the window began to grow, while its buttons
    // are still moving outwards with the content.
    const testrun::Result r = testrun::RunGame(kSkipTutorial +
                                               "ads ready yes\n"
                                               "click OnSettingButtonClicked\n"
                                               "click OnCloseClicked\n"
                                               "until screen name=MenuScreen within 0\n"
                                               "key back\n"
                                               "click NoClicked\n"
                                               "until screen name=MenuScreen within 0\n"
                                               "click OnPlayButtonClicked\n"
                                               "click Pause\n"
                                               "click OnExit\n"
                                               "until screen name=MenuScreen within 0\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(WindowAway, LosingTheFocusOrMinimisingPausesAGameBeingPlayedAndNothingResumesByItself) {
    for (const char* away : {"blur", "minimize"}) {
        SCOPED_TRACE(away);
        const testrun::Result r =
            testrun::RunGame(kSkipTutorial + "click OnPlayButtonClicked\nwait 1\nwindow " + away +
                             "\n"
                             "until screen name=PauseScreen within 0\n"
                             "until timescale value=0 within 0\n"
                             "window focus\nwindow restore\nwait 2\ndump\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto dumps = Events(r, TraceEvents::kDump);
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(Field(dumps[0], "screen"), "\"PauseScreen\"");
        EXPECT_EQ(Field(dumps[0], "timeScale"), "0");
        EXPECT_EQ(Events(r, TraceEvents::kWindow).size(), 3u);
        // Exactly as the pause button: its click, then the pause screen.
        bool ticked = false;
        for (const std::string& line : Events(r, TraceEvents::kSfx))
            ticked = ticked || Field(line, "clip") == "\"tick\"";
        EXPECT_TRUE(ticked);
    }
}
