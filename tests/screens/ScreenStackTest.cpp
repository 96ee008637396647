// Which screen is in front, takes the pointer and holds the focus; windows that close while the
// game clock stands still or while another screen opens over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ScreenScene.h"
#include "audio/ClipNames.h"
#include "core/Prefs.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Button.h"
#include "screens/ScreenKinds.h"
#include "screens/WindowTransition.h"

namespace screens {
namespace {
// Adds draw order and settled clicks to the scene fixture. Draw order is tested apart from
// Current(), because a screen can be current and still lie under another.
class ScreenStack : public ScreenScene {
protected:
    /// The index of a screen among the canvas's children: higher is drawn later, on top.
    int DrawnAt(std::string_view name) {
        // Gives -1 for a screen that does not exist or has no parent, so a missing screen ranks
        // below every real index, which starts at 0.
        GameObject* screen = screens->GetUIScreen(name);
        if (screen == nullptr || screen->Parent() == nullptr) return -1;
        const auto& siblings = screen->Parent()->Children();
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), screen) - siblings.begin());
    }
    // Clicks and then waits 36 frames, long enough for a window to open or go. Use plain Click
    // where a test has to act during a removal. A failed click ends this helper, not the test that
    // called it.
    void ClickAndSettle(std::string_view name) {
        ASSERT_TRUE(Click(name)) << "no uncovered button " << name << " on " << Current();
        Run(kSettle);
    }
};
}  // namespace

TEST_F(ScreenStack, PaddleSelectionOpenedAgainFromTheSettingsComesToTheFront) {
    ClickAndSettle(ButtonNames::kShop);  // made now, before the settings screen
    ClickAndSettle(ButtonNames::kCloseClicked);
    ClickAndSettle(ButtonNames::kSettings);
    ClickAndSettle(ButtonNames::kShop);
    // The shop was made before the settings, so creation order alone would leave it underneath;
    // opening it again must move it up.
    EXPECT_GT(DrawnAt(ScreenNames::kShop), DrawnAt(ScreenNames::kSetting));
    // The click fails if the settings cover the button, and the stored 2 shows that this button
    // received it.
    ClickAndSettle("ChoosePaddle2");
    EXPECT_EQ(Prefs::GetInt(StoredKeys::kSelectedIndex, 0), 2) << "the look buttons take the pointer";
}

TEST_F(ScreenStack, TheQuitQuestionOpensAboveTheSettingsAndTheMenu) {
    Back();  // the quit question is made first, then the settings
    Run(kSettle);
    ClickAndSettle(ButtonNames::kQuitNo);
    ClickAndSettle(ButtonNames::kSettings);
    ClickAndSettle(ButtonNames::kShop);
    ClickAndSettle(ButtonNames::kCloseClicked);  // the menu is current, the settings stay shown
    // From here the menu is current while the settings are still drawn, so the question has to
    // come above both.
    Back();
    Run(kSettle);
    ASSERT_EQ(Current(), ScreenNames::kQuitScreen);
    EXPECT_GT(DrawnAt(ScreenNames::kQuitScreen), DrawnAt(ScreenNames::kSetting));
    ClickAndSettle(ButtonNames::kQuitNo);
    EXPECT_EQ(Current(), ScreenNames::kMenuScreen);
}

TEST_F(ScreenStack, AnOfferSoonAfterAResumeIsInFrontAndAnswers) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ServiceControls::SetAdsReady(true);
    // The first game makes the offer's screen, declined; the second makes the pause screen.
    ClickAndSettle(ButtonNames::kPlay);
    LoseLevel();
    Run(kSettle);
    ClickAndSettle(ButtonNames::kNoReward);
    Run(1.1);
    ASSERT_EQ(Current(), ScreenNames::kGameOverScreen);
    ClickAndSettle(ButtonNames::kRestart);
    ClickAndSettle(ButtonNames::kPause);
    // Plain Click, because settling would let the pause screen finish its removal before the loss.
    ASSERT_TRUE(Click(ButtonNames::kResume));
    Frames(6);  // a tenth of a second into the pause screen's removal
    LoseLevel();
    Frames(1);
    ASSERT_EQ(Current(), ScreenNames::kRewardScreen);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Shown(ScreenNames::kPauseScreen)) << "the pause screen finishes its removal";
    EXPECT_GT(DrawnAt(ScreenNames::kRewardScreen), DrawnAt(ScreenNames::kPauseScreen)) << "under the offer";
    // The clock is at 0 here, so these 36 frames would not advance a removal that counted game
    // time.
    Run(kSettle);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen)) << "gone on its own time, with the clock stopped";
    // Another 120 frames, so a late effect of the earlier resume that restarted the clock would
    // show.
    Run(2.0);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the offer keeps the game clock stopped";
    ASSERT_TRUE(Click(ButtonNames::kYesReward));
    Run(kSettle);
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen) << "the video was watched and play goes on";
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ScreenStack, AWindowClosedWithTheClockStoppedStillGoes) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ClickAndSettle(ButtonNames::kPlay);
    ClickAndSettle(ButtonNames::kPause);
    Time::SetTimeScale(0.0f);  // as if something else froze the game meanwhile
    // Calls the handler directly, so no frame passes between the freeze and the close.
    screens->OnResume(screens->GetUIScreen(ScreenNames::kPauseScreen));
    Run(kSettle);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen));
}

TEST_F(ScreenStack, PausingAgainDuringTheResumeKeepsThePauseScreen) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ClickAndSettle(ButtonNames::kPlay);
    ClickAndSettle(ButtonNames::kPause);
    ASSERT_TRUE(Click(ButtonNames::kResume));
    // 6 frames, or 0.1 s, so the pause screen is still on its way out when it is asked for again.
    Frames(6);
    ASSERT_TRUE(Click(ButtonNames::kPause)) << "a closing window lets presses through";
    ASSERT_EQ(Current(), ScreenNames::kPauseScreen);
    // Runs well past the point where the first removal would have ended; were it still in effect,
    // the pause screen would vanish here with the game still stopped.
    Run(2.0);
    EXPECT_TRUE(Shown(ScreenNames::kPauseScreen)) << "the earlier removal must not take the new pause away";
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stays paused";
    ClickAndSettle(ButtonNames::kResume);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}
}  // namespace screens

namespace screens {
TEST_F(ScreenStack, RestartFromPauseScalesThePauseScreenOutAndItsEndRestartsTheMusic) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ClickAndSettle(ButtonNames::kPlay);
    ClickAndSettle(ButtonNames::kPause);
    GameObject* pause = screens->GetUIScreen(ScreenNames::kPauseScreen);
    auto* transition = pause->GetComponent<WindowTransition>();
    log.Clear();
    // Each event with the game time of the frame it came in.
    std::vector<std::pair<TraceEvent, double>> timed;
    // Steps one frame at a time and stamps the events that a frame added with the game time after
    // it. Events of the same frame thus get equal times, which the exact comparisons at the end
    // rely on.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const std::size_t before = log.events.size();
            Frames(1);
            for (std::size_t k = before; k < log.events.size(); ++k)
                timed.emplace_back(log.events[k], Time::time());
        }
    };
    // Returns the times of the events whose field equals the value as traced, so text values are
    // passed with their quotes. An event without the field is passed over.
    auto when = [&](std::string_view ev, std::string_view key, std::string_view value) {
        std::vector<double> at;
        for (const auto& [e, t] : timed) {
            const std::string* v = e.Find(key);
            if (e.Name() == ev && v != nullptr && *v == value) at.push_back(t);
        }
        return at;
    };
    Vec2 centre;
    // The press is spelled out here because Click runs its frames without stamping the events, and
    // the restart comes within them.
    ASSERT_NE(EventSystem::Current().FindClickableButton(ButtonNames::kRestartFromPause, centre), nullptr);
    input->InjectTouchDown(centre);
    frames(1);
    input->InjectTouchUp();
    frames(1);
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen);
    EXPECT_TRUE(Shown(ScreenNames::kPauseScreen)) << "scaling out";
    EXPECT_TRUE(transition->RemovalPending());
    EXPECT_GT(DrawnAt(ScreenNames::kGamePlayScreen), DrawnAt(ScreenNames::kPauseScreen));
    // Together with the 2 frames of the press, 20 frames or about 0.33 s: smaller already, but not
    // gone.
    frames(18);
    EXPECT_LT(transition->WindowContent->LocalScale().x, 0.9f) << "shrinking";
    EXPECT_TRUE(Shown(ScreenNames::kPauseScreen));
    // 30 more make 50 frames, about 0.83 s, by which the removal must be over.
    frames(30);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen));

    const std::vector<double> restart = when(TraceEvents::kRaise, "name", "\"OnRestart\"");
    ASSERT_EQ(restart.size(), 1u);
    std::vector<double> off;
    for (const auto& [e, t] : timed) {
        if (e.Name() == TraceEvents::kActive && *e.Find("name") == "\"PauseScreen\"" &&
            *e.Find("on") == "false")
            off.push_back(t);
    }
    ASSERT_EQ(off.size(), 1u);
    // The removal can end only on a frame, so the delay may be off by up to a frame; 1.5 frames,
    // 0.025 s, leaves room for that.
    EXPECT_NEAR(off[0] - restart[0], WindowTransition::kRemoveDelay, 1.5 * kFrame);
    std::vector<double> menuPlays;
    for (const auto& [e, t] : timed) {
        if (e.Name() == TraceEvents::kMusic && *e.Find("action") == "\"play\"" &&
            *e.Find("clip") == TraceEvent::Quote(ClipNames::kMenu))
            menuPlays.push_back(t);
    }
    ASSERT_EQ(menuPlays.size(), 2u) << "once with the new game, once at the pause screen's end";
    // Equal times mean the music starts in the very frame of the restart, and again in the frame
    // that switches the pause screen off.
    EXPECT_EQ(menuPlays[0], restart[0]);
    EXPECT_EQ(menuPlays[1], off[0]);
}

TEST_F(ScreenStack, TheTutorialAndTheQuitQuestionFinishTheirRemovalUnderTheNextScreen) {
    struct Case {
        const char* what;
        const char* closing;
        const char* close;  // the button that closes it
        const char* next;   // pressed within its removal
        const char* above;  // the screen that button shows
    };
    for (const Case c : {Case{"pause over the tutorial", ScreenNames::kTutorial, ButtonNames::kTutorialClose,
                              ButtonNames::kPause, ScreenNames::kPauseScreen},
                         Case{"settings over the quit question", ScreenNames::kQuitScreen,
                              ButtonNames::kQuitNo, ButtonNames::kSettings, ScreenNames::kSetting}}) {
        SCOPED_TRACE(c.what);
        // Keeps the tutorial due, so that Play opens it instead of going straight to the game.
        Prefs::SetInt(StoredKeys::kTut, 0);
        // Wrapped in string_view so that the text is compared, not the addresses of two C strings.
        if (c.closing == std::string_view(ScreenNames::kTutorial)) {
            ClickAndSettle(ButtonNames::kPlay);
        } else {
            Back();
            Run(kSettle);
        }
        ASSERT_EQ(Current(), c.closing);
        GameObject* closing = screens->GetUIScreen(c.closing);
        auto* transition = closing->GetComponent<WindowTransition>();
        ASSERT_TRUE(Click(c.close));
        Frames(6);
        ASSERT_TRUE(Click(c.next)) << "a closing window lets presses through";
        ASSERT_EQ(Current(), c.above);
        EXPECT_TRUE(Shown(c.closing)) << "still scaling out";
        EXPECT_TRUE(transition->RemovalPending());
        EXPECT_GT(DrawnAt(c.above), DrawnAt(c.closing)) << "under the new screen";
        // Measured while the next screen is already open: a smaller scale 6 frames later proves
        // that opening it did not halt the scale-out.
        const float midway = transition->WindowContent->LocalScale().x;
        Frames(6);
        EXPECT_LT(transition->WindowContent->LocalScale().x, midway) << "its scale-out goes on";
        Run(kSettle);
        EXPECT_FALSE(Shown(c.closing)) << "deactivated at the end of its removal";
        EXPECT_TRUE(Shown(c.above));
        EXPECT_EQ(Current(), c.above);
        if (c.above == std::string_view(ScreenNames::kPauseScreen)) {
            EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stays paused";
            ClickAndSettle(ButtonNames::kExit);
        } else {
            ClickAndSettle(ButtonNames::kCloseClicked);
        }
        ASSERT_EQ(Current(), ScreenNames::kMenuScreen);
    }
}

TEST_F(ScreenStack, BackFromAScreenOverAnotherReturnsToTheTablesScreenOnTopWithTheFocusOnItsOpener) {
    // Every screen that opens over a current one, reached from the menu, then the back key. The
    // screen the back-key table names is current, drawn over every other screen still shown,
    // and holds the focus, on the button that opened the screen that closed (a screen opened by
    // the back key or by play itself returns to the focus it had).
    struct Case {
        std::vector<std::string> path;  // buttons from the menu; "back" is the back key
        const char* top;                // the screen the back key is pressed on
        const char* below;              // current afterwards
        const char* focus;              // focused afterwards
    };
    // In a path, "lose" makes the level end so that play itself opens the offer. Paddle selection
    // over the settings is the odd row: the back key skips the settings and returns to the menu,
    // so the focus falls on the button that opened the settings, not on the one that opened the
    // shop.
    const std::vector<Case> cases = {
        {{"back"}, ScreenNames::kQuitScreen, ScreenNames::kMenuScreen, ButtonNames::kPlay},
        {{ButtonNames::kSettings}, ScreenNames::kSetting, ScreenNames::kMenuScreen, ButtonNames::kSettings},
        {{ButtonNames::kShop}, ScreenNames::kShop, ScreenNames::kMenuScreen, ButtonNames::kShop},
        {{ButtonNames::kSettings, ButtonNames::kHelp},
         ScreenNames::kHelpScreen,
         ScreenNames::kSetting,
         ButtonNames::kHelp},
        {{ButtonNames::kSettings, ButtonNames::kShop},
         ScreenNames::kShop,
         ScreenNames::kMenuScreen,
         ButtonNames::kSettings},
        {{ButtonNames::kPlay}, ScreenNames::kTutorial, ScreenNames::kGamePlayScreen, ButtonNames::kPause},
        {{ButtonNames::kPlay, ButtonNames::kTutorialClose, ButtonNames::kPause},
         ScreenNames::kPauseScreen,
         ScreenNames::kGamePlayScreen,
         ButtonNames::kPause},
        {{ButtonNames::kPlay, ButtonNames::kTutorialClose, "lose"},
         ScreenNames::kRewardScreen,
         ScreenNames::kGamePlayScreen,
         ButtonNames::kPause},
    };
    ServiceControls::SetAdsReady(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " over " + c.below);
        // A pass that closed the tutorial by its button stored the flag; clearing it keeps the
        // paths of the later rows the same.
        Prefs::SetInt(StoredKeys::kTut, 0);
        ASSERT_EQ(Current(), ScreenNames::kMenuScreen);
        for (const std::string& step : c.path) {
            if (step == "back") {
                Back();
            } else if (step == "lose") {
                LevelPlayController::instance->levelTarget = 1000000;
                LoseLevel();
            } else {
                ASSERT_TRUE(Click(step)) << step;
            }
            Run(kSettle);
        }
        ASSERT_EQ(Current(), c.top);
        Back();
        EXPECT_EQ(Current(), c.below);
        Run(kSettle);
        EXPECT_FALSE(Shown(c.top));
        const GameObject* current = screens->lastScreen;
        for (const GameObject* other : current->Parent()->Children()) {
            // Skips children that are no screens, or that are not the ones GetUIScreen finds by
            // their name, since DrawnAt looks a screen up by name.
            if (other != current && other->ActiveInHierarchy() &&
                screens->GetUIScreen(other->name) == other) {
                EXPECT_GT(DrawnAt(c.below), DrawnAt(other->name)) << other->name << " is drawn over it";
            }
        }
        const Button* focused = EventSystem::Current().Focused();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->gameObject->name, c.focus);
        Vec2 centre;
        EXPECT_NE(EventSystem::Current().FindClickableButton(c.focus, centre), nullptr) << "uncovered";

        // Back to the menu for the next case.
        if (c.below == std::string_view(ScreenNames::kSetting)) {
            ClickAndSettle(ButtonNames::kCloseClicked);
        } else if (c.below == std::string_view(ScreenNames::kGamePlayScreen)) {
            // After the tutorial or the pause screen the game still runs and is left through pause
            // and exit. After the offer, the back key declined it and the game is over, so the way
            // home goes through the game-over screen.
            if (Current() == ScreenNames::kGamePlayScreen && !GamePlayController::instance->isGameOver) {
                ClickAndSettle(ButtonNames::kPause);
                ClickAndSettle(ButtonNames::kExit);
            } else {
                Run(1.1);  // the declined offer's game over
                ClickAndSettle(ButtonNames::kHome);
            }
        }
        ASSERT_EQ(Current(), ScreenNames::kMenuScreen);
    }
}
}  // namespace screens
