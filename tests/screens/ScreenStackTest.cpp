// Which screen is in front and takes the pointer, and windows that close while the game clock
// stands still.
#include <gtest/gtest.h>

#include "ScreenScene.h"
#include "core/Prefs.h"
#include "screens/ScreenKinds.h"

namespace screens {
namespace {
class ScreenStack : public ScreenScene {
protected:
    /// The index of a screen among the canvas's children: higher is drawn later, on top.
    int DrawnAt(std::string_view name) {
        GameObject* screen = screens->GetUIScreen(name);
        if (screen == nullptr || screen->Parent() == nullptr) return -1;
        const auto& siblings = screen->Parent()->Children();
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), screen) - siblings.begin());
    }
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
    EXPECT_GT(DrawnAt(ScreenNames::kShop), DrawnAt(ScreenNames::kSetting));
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
    ASSERT_TRUE(Click(ButtonNames::kResume));
    Frames(6);  // a tenth of a second into the pause screen's removal
    LoseLevel();
    Frames(1);
    ASSERT_EQ(Current(), ScreenNames::kRewardScreen);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen)) << "the closing pause screen went when the offer came";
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
    screens->OnResume(screens->GetUIScreen(ScreenNames::kPauseScreen));
    Run(kSettle);
    EXPECT_FALSE(Shown(ScreenNames::kPauseScreen));
}

TEST_F(ScreenStack, PausingAgainDuringTheResumeKeepsThePauseScreen) {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ClickAndSettle(ButtonNames::kPlay);
    ClickAndSettle(ButtonNames::kPause);
    ASSERT_TRUE(Click(ButtonNames::kResume));
    Frames(6);
    ASSERT_TRUE(Click(ButtonNames::kPause)) << "a closing window lets presses through";
    ASSERT_EQ(Current(), ScreenNames::kPauseScreen);
    Run(2.0);
    EXPECT_TRUE(Shown(ScreenNames::kPauseScreen)) << "the earlier removal must not take the new pause away";
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stays paused";
    ClickAndSettle(ButtonNames::kResume);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}
}  // namespace screens
