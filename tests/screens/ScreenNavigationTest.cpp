/*
 * Moves through the game's screens with clicks, the back key and lost games, and checks which
 * screen is current, how fast the game clock runs and what was stored or traced. The fixture's
 * Walk runs a table of steps in which a step starts where the one before it ended, so rows cannot
 * be moved or removed alone. The other tests follow single paths, such as quitting, the homepage
 * link, the wait before game over and the menu's fade. Those that read the trace log clear it just
 * before the part they measure.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScreenScene.h"
#include "audio/ClipNames.h"
#include "core/Prefs.h"
#include "platform/TraceEvents.h"
#include "platform/anim/Animator.h"
#include "platform/share/HeadlessShareSheet.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Notice.h"
#include "screens/MenuScreen.h"
#include "screens/ScreenKinds.h"

namespace screens {
namespace {
enum class Act { Click, Back, LoseGame };

/// One step of a walk: what the player does, the current screen afterwards and the game time
/// scale then.
struct Step {
    Act act;
    const char* control;  // the button clicked
    const char* current;
    float timeScale;
};

class ScreenNavigation : public ScreenScene {
protected:
    // Runs the steps in order and checks the screen and the clock right after the action, before
    // the screens settle, so a change that comes late fails. A button that is missing or covered
    // ends the walk, since later steps would start from the wrong screen.
    void Walk(const std::vector<Step>& steps) {
        int n = 0;
        for (const Step& s : steps) {
            // Numbers the step from 1, so a failure names its row of the table.
            SCOPED_TRACE("step " + std::to_string(++n) + ": " +
                         (s.act == Act::Back ? "back key" : s.control));
            switch (s.act) {
                case Act::Click:
                    ASSERT_TRUE(Click(s.control)) << "no uncovered button " << s.control;
                    break;
                case Act::Back:
                    Back();
                    break;
                case Act::LoseGame:
                    // No video, so the loss ends the game; the game-over screen follows 1 s later.
                    ServiceControls::SetAdsReady(false);
                    LoseLevel();
                    Run(1.1);
                    break;
            }
            EXPECT_EQ(Current(), s.current);
            EXPECT_EQ(Time::timeScale(), s.timeScale);
            // Lets openings and removals finish, so the next step's button is uncovered.
            Run(kSettle);
            // There may be no controller before the first game. The target is raised after each
            // step because a step may have started a new game, and a completed level would disturb
            // the walk.
            if (LevelPlayController::instance != nullptr)
                LevelPlayController::instance->levelTarget = 1000000;
        }
    }
};
}  // namespace

TEST_F(ScreenNavigation, EveryControlAndTheBackKeyLeadWhereTheTableSays) {
    const char* menu = ScreenNames::kMenuScreen;
    const char* play = ScreenNames::kGamePlayScreen;
    EXPECT_EQ(Current(), menu);
    // The tutorial flag is unset at the start, so Play leads to the tutorial until its own button
    // stores the flag; after that Play leads straight to the game. The clock is 0 under the
    // tutorial and the pause screen and 1 elsewhere.
    Walk({
        {Act::Back, "", ScreenNames::kQuitScreen, 1},
        {Act::Back, "", menu, 1},
        {Act::Back, "", ScreenNames::kQuitScreen, 1},
        {Act::Click, ButtonNames::kQuitNo, menu, 1},
        {Act::Click, ButtonNames::kSettings, ScreenNames::kSetting, 1},
        {Act::Click, ButtonNames::kSound, ScreenNames::kSetting, 1},
        {Act::Click, ButtonNames::kMusic, ScreenNames::kSetting, 1},
        {Act::Click, ButtonNames::kHelp, ScreenNames::kHelpScreen, 1},
        {Act::Back, "", ScreenNames::kSetting, 1},
        {Act::Click, ButtonNames::kHelp, ScreenNames::kHelpScreen, 1},
        {Act::Click, ButtonNames::kClose, ScreenNames::kSetting, 1},
        {Act::Back, "", menu, 1},
        {Act::Click, ButtonNames::kSettings, ScreenNames::kSetting, 1},
        {Act::Click, ButtonNames::kCloseClicked, menu, 1},
        {Act::Click, ButtonNames::kShop, ScreenNames::kShop, 1},
        {Act::Back, "", menu, 1},
        {Act::Click, ButtonNames::kShop, ScreenNames::kShop, 1},
        {Act::Click, ButtonNames::kCloseClicked, menu, 1},
        {Act::Click, ButtonNames::kAchievements, menu, 1},
        {Act::Click, "GamesScreenClose", menu, 1},  // the games service's own screen
        {Act::Click, ButtonNames::kLeaderboard, menu, 1},
        {Act::Back, "", menu, 1},  // taken by the games service's screen, not by the menu
        {Act::Click, ButtonNames::kRate, menu, 1},
        // The first game: the tutorial over the game with the clock stopped.
        {Act::Click, ButtonNames::kPlay, ScreenNames::kTutorial, 0},
        {Act::Back, "", play, 1},
        {Act::Click, ButtonNames::kPause, ScreenNames::kPauseScreen, 0},
        {Act::Back, "", play, 1},
        {Act::Click, ButtonNames::kPause, ScreenNames::kPauseScreen, 0},
        {Act::Click, ButtonNames::kResume, play, 1},
        {Act::Click, ButtonNames::kPause, ScreenNames::kPauseScreen, 0},
        {Act::Click, ButtonNames::kClose, play, 1},
        {Act::Click, ButtonNames::kPause, ScreenNames::kPauseScreen, 0},
        {Act::Click, ButtonNames::kRestartFromPause, play, 1},
        {Act::Click, ButtonNames::kPause, ScreenNames::kPauseScreen, 0},
        {Act::Click, ButtonNames::kExit, menu, 1},
        // The back key stored nothing, so the tutorial comes again; its button stores it.
        {Act::Click, ButtonNames::kPlay, ScreenNames::kTutorial, 0},
        {Act::Click, ButtonNames::kTutorialClose, play, 1},
        {Act::LoseGame, "", ScreenNames::kGameOverScreen, 1},
        {Act::Click, ButtonNames::kShare, ScreenNames::kGameOverScreen, 1},
        {Act::Back, "", menu, 1},
        {Act::Click, ButtonNames::kPlay, play, 1},
        {Act::Back, "", ScreenNames::kPauseScreen, 0},
        {Act::Back, "", play, 1},
        {Act::LoseGame, "", ScreenNames::kGameOverScreen, 1},
        {Act::Click, ButtonNames::kRestart, play, 1},
        {Act::LoseGame, "", ScreenNames::kGameOverScreen, 1},
        {Act::Click, ButtonNames::kHome, menu, 1},
    });
    EXPECT_EQ(Prefs::GetInt(StoredKeys::kTut, 0), 1);
    // The walk clicks each switch once, and 1 is then the stored value for off. The default of 0
    // makes a key that was not written fail the check.
    EXPECT_EQ(Prefs::GetInt(StoredKeys::kIsSoundEnabled, 0), 1) << "the sound switch flipped off";
    EXPECT_EQ(Prefs::GetInt(StoredKeys::kIsMusicEnabled, 0), 1) << "the music switch flipped off";
}

TEST_F(ScreenNavigation, PaddleSelectionOverTheSettingsLeavesTheMenuCurrent) {
    ASSERT_TRUE(Click(ButtonNames::kSettings));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kShop));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kCloseClicked));
    Run(kSettle);
    EXPECT_EQ(Current(), ScreenNames::kMenuScreen);
    EXPECT_TRUE(Shown(ScreenNames::kSetting)) << "the settings stay shown below";
    // The settings are still visible, yet the back key must ask about quitting rather than close
    // them, because it follows the current screen.
    Back();
    EXPECT_EQ(Current(), ScreenNames::kQuitScreen) << "the next back key acts as on the menu";
}

TEST_F(ScreenNavigation, QuitAnswersYesEndsTheRun) {
    Back();
    Run(kSettle);
    log.Clear();
    ASSERT_TRUE(Click(ButtonNames::kQuitYes));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_TRUE(log.Has(TraceEvents::kQuit));
}

TEST_F(ScreenNavigation, ScreensAreMadeOnceAndTracedAsTheyChange) {
    log.Clear();
    // Two rounds are needed: the first makes the settings screen, the second has to find that one
    // again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Click(ButtonNames::kSettings));
        Run(kSettle);
        ASSERT_TRUE(Click(ButtonNames::kCloseClicked));
        Run(kSettle);
    }
    int settings = 0;
    for (GameObject* s : screens->GameScreens) settings += s->name == ScreenNames::kSetting ? 1 : 0;
    EXPECT_EQ(settings, 1) << "a screen shown again is found, not copied again";
    // Two rounds give exactly four changes; the settings open and return to the menu without an
    // extra event in between.
    EXPECT_EQ(log.Names(TraceEvents::kScreen),
              (std::vector<std::string>{ScreenNames::kSetting, ScreenNames::kMenuScreen,
                                        ScreenNames::kSetting, ScreenNames::kMenuScreen}));
    std::vector<std::string> activity;
    for (const TraceEvent& e : log.events) {
        if (e.Name() == TraceEvents::kActive) {
            activity.push_back(EventLog::Unquote(*e.Find("name")) +
                               (*e.Find("on") == "true" ? " on" : " off"));
        }
    }
    // The list holds every activation in the log, so it also shows that the menu stays active
    // under the settings.
    EXPECT_EQ(activity, (std::vector<std::string>{"Setting on", "Setting off", "Setting on", "Setting off"}));
}

TEST_F(ScreenNavigation, RateOpensTheGamesHomepageOrCopiesItsLinkWhenNothingOpensIt) {
    // The homepage is a setting of the build; the test's menu is given one.
    auto* menu = engine.CurrentScene().Find(ScreenNames::kMenuScreen)->GetComponent<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rateLink, CORVELLA_HOMEPAGE);
    const std::string link = "https://example.org/corvella";
    menu->rateLink = link;
    log.Clear();
    ASSERT_TRUE(Click(ButtonNames::kRate));
    ASSERT_EQ(log.Names(TraceEvents::kOpenUrl).size(), 1u);
    for (const TraceEvent& e : log.events) {
        if (e.Name() == TraceEvents::kOpenUrl) {
            EXPECT_EQ(*e.Find("url"), TraceEvent::Quote(link));
            EXPECT_EQ(*e.Find("opened"), "false") << "no link handler in a test";
        }
        if (e.Name() == TraceEvents::kNotice) {
            EXPECT_EQ(*e.Find("text"), TraceEvent::Quote("Link copied\n" + link));
        }
    }
    // The text is compared inside the loop, which passes silently when no notice was traced; this
    // line makes the notice required.
    EXPECT_TRUE(log.Has(TraceEvents::kNotice));
    // The pointer form of dynamic_cast gives null when the engine has another kind of share sheet,
    // which the ASSERT reports instead of a crash.
    auto* sheet = dynamic_cast<HeadlessShareSheet*>(&ShareFacility::Of(engine));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Clipboard(), link);

    // A build without a homepage opens nothing and says so.
    menu->rateLink.clear();
    Run(kSettle);
    log.Clear();
    ASSERT_TRUE(Click(ButtonNames::kRate));
    EXPECT_TRUE(log.Names(TraceEvents::kOpenUrl).empty());
    ASSERT_TRUE(Notice::Current() != nullptr);
    EXPECT_EQ(Notice::Current()->Text(), MenuScreen::kNoPageNotice);
}

TEST_F(ScreenNavigation, BackKeyDuringTheSecondBeforeGameOverDoesNothing) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ASSERT_TRUE(Click(ButtonNames::kPlay));
    Run(kSettle);
    // Without a ready video the loss ends the game instead of opening an offer, which starts the
    // wait this test presses into.
    ServiceControls::SetAdsReady(false);
    LoseLevel();
    Run(0.2);
    Back();
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen));
    // 12 frames before the key, 2 for it and 60 here make 74, or about 1.23 s, past the 1 s wait.
    Run(1.0);
    EXPECT_EQ(Current(), ScreenNames::kGameOverScreen);
}
}  // namespace screens

namespace screens {
TEST_F(ScreenNavigation, MenuRaisesItsFlagOnTheFirstShowingAndEveryLaterOne) {
    GameObject* menu = screens->GetUIScreen(ScreenNames::kMenuScreen);
    auto* anim = menu->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetBool(MenuScreen::kMenuParameter)) << "set when first started";
    EXPECT_NEAR(menu->GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-3f);

    Prefs::SetInt(StoredKeys::kTut, 1);
    ASSERT_TRUE(Click(ButtonNames::kPlay));
    // With the flag lowered here, finding it raised after the exit proves that showing the menu
    // again sets it.
    anim->SetBool(MenuScreen::kMenuParameter, false);  // what a binding of ResetAnimation does
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kPause));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kExit));
    EXPECT_TRUE(anim->GetBool(MenuScreen::kMenuParameter)) << "set again when enabled";
    // Two frames after the press the fade has only begun; a menu that kept its old alpha would
    // read about 1 here.
    EXPECT_LT(menu->GetComponent<CanvasGroup>()->alpha, 0.5f) << "the menu fades in again";
    Run(kSettle);
    EXPECT_NEAR(menu->GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-3f);
}
}  // namespace screens

namespace screens {
namespace {
/// How many times the button click was asked for.
int Clicks(const EventLog& log) {
    int clicks = 0;
    for (const TraceEvent& e : log.events) {
        // An event may carry no clip, so the lookup can return null and is tested before use.
        const std::string* clip = e.Find("clip");
        if (e.Name() == TraceEvents::kSfx && clip != nullptr && EventLog::Unquote(*clip) == ClipNames::kTick)
            ++clicks;
    }
    return clicks;
}
}  // namespace

TEST_F(ScreenNavigation, AButtonOpensAScreenByNameAndItsCloseButtonLeavesAsTheBackKeyDoes) {
    // Takes the kinds from the table itself, so a new screen with a closing back key is covered
    // without a change here.
    for (const ScreenKind& kind : ScreenKinds::kAll) {
        if (kind.back != BackKey::Close) continue;
        SCOPED_TRACE(kind.name);
        screens->SpawnUIScreen(kind.backTo);  // the screen it is opened from
        Run(kSettle);
        log.Clear();
        screens->OpenScreen(kind.name);
        EXPECT_EQ(Current(), kind.name);
        Run(kSettle);
        screens->CloseScreen(screens->GetUIScreen(kind.name));
        EXPECT_EQ(Current(), kind.backTo);
        Run(kSettle);
        EXPECT_FALSE(Shown(kind.name));
        EXPECT_TRUE(Shown(kind.backTo));
        // One click sound for opening and one for closing.
        EXPECT_EQ(Clicks(log), 2);
    }
    // On a screen whose back key does something else, a close button only clicks.
    screens->SpawnUIScreen(ScreenNames::kMenuScreen);
    Run(kSettle);
    log.Clear();
    screens->CloseScreen(screens->GetUIScreen(ScreenNames::kMenuScreen));
    Run(kSettle);
    EXPECT_EQ(Current(), ScreenNames::kMenuScreen);
    EXPECT_TRUE(Shown(ScreenNames::kMenuScreen));
    EXPECT_EQ(Clicks(log), 1);
}
}  // namespace screens
