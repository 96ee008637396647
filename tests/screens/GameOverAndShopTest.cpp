/*
 * Plays through the game over screen and the paddle shop by clicking real buttons. On the game
 * over side it samples the score label frame by frame and checks the best score and its mark. On
 * the shop side it checks the stored choice, the labels and their colours, and which look the
 * paddle wears. Choices and best scores pass between screens through Prefs, so values stored
 * earlier in a test affect its later steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenScene.h"
#include "core/Prefs.h"
#include "platform/TraceEvents.h"
#include "platform/anim/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "playfield/Paddle.h"
#include "screens/GameOver.h"
#include "screens/ScreenKinds.h"
#include "screens/ShopScreen.h"

namespace screens {
namespace {
// Fixture that stays on the first screen, unlike one that starts a game: each test clicks its own
// way in.
class ScreenFlow : public ScreenScene {
protected:
    void SetUp() override {
        ScreenScene::SetUp();
        Prefs::SetInt(StoredKeys::kTut, 1);
    }

    /// Loses the current game on `level` with no video, and collects every value the score
    /// label shows until the count-up ends.
    std::vector<int> LoseOnLevelAndCount(int level) {
        LevelPlayController::instance->level = level;
        LevelPlayController::instance->levelTarget = 1000000;
        ServiceControls::SetAdsReady(false);
        LoseLevel();
        std::vector<int> shown;
        for (int i = 0; i < 600 && !Shown(ScreenNames::kGameOverScreen); ++i) engine.Frame(kFrame);
        GameOver* over = Over();
        // The empty result can't equal Upto, which holds at least 0.
        if (over == nullptr) return shown;
        for (int i = 0; i < 2000; ++i) {
            const int value = std::stoi(over->scoreTxt->GetText());
            if (shown.empty() || shown.back() != value) shown.push_back(value);
            if (over->RunningRoutines(GameOver::kScoreAnimation) == 0) break;
            engine.Frame(kFrame);
        }
        return shown;
    }
    GameOver* Over() const {
        GameObject* s = screens->GetUIScreen(ScreenNames::kGameOverScreen);
        return s != nullptr ? s->GetComponent<GameOver>() : nullptr;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const Text* t :
             screens->GetUIScreen(ScreenNames::kShop)->GetComponent<ShopScreen>()->statusLabels) {
            out.push_back(t->GetText());
        }
        return out;
    }
};

// Both ends are included: Upto(20) has 21 values.
std::vector<int> Upto(int last) {
    std::vector<int> v;
    for (int i = 0; i <= last; ++i) v.push_back(i);
    return v;
}
}  // namespace

TEST_F(ScreenFlow, GameOverCountsEveryValueUpAndMarksOnlyANewBest) {
    struct Case {
        int storedBest;  // 0: nothing stored
        int level;
        const char* best;
        bool newBest;
    };
    // A score is ten times the level, so level 7 gives 70: it beats a stored 50 but only equals a
    // stored 70.
    const Case cases[] = {
        {0, 1, "10", false},  // the default best 10 is not passed by a score of 10
        {50, 7, "70", true},
        {70, 7, "70", false},  // a tie is no new best
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.storedBest) + ", level " + std::to_string(c.level));
        // With 0 nothing is written, so the first row tests the default best.
        if (c.storedBest > 0) Prefs::SetInt(StoredKeys::kHighScore, c.storedBest);
        // The first game starts from the menu, the later ones from the game over screen the
        // previous row ended on.
        ASSERT_TRUE(Click(first ? ButtonNames::kPlay : ButtonNames::kRestart));
        first = false;
        Run(kSettle);
        EXPECT_EQ(LoseOnLevelAndCount(c.level), Upto(c.level * 10));
        GameOver* over = Over();
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->highScoreTxt->GetText(), c.best);
        EXPECT_EQ(over->anim->GetBool(GameOver::kHighScoreParameter), c.newBest);
        // Gives the animator time to act on the parameter before the mark's alpha is read.
        Run(0.3);
        const float markAlpha = over->anim->gameObject->GetComponent<CanvasGroup>()->alpha;
        EXPECT_EQ(markAlpha > 0.5f, c.newBest) << "the mark shows exactly for a new best";
    }
}

TEST_F(ScreenFlow, LeavingDuringTheCountUpStopsItAndTheNextStartsFromZero) {
    ASSERT_TRUE(Click(ButtonNames::kPlay));
    Run(kSettle);
    // Level 30 makes the count run to 300, long enough to be still under way when Home is clicked.
    LevelPlayController::instance->level = 30;
    ServiceControls::SetAdsReady(false);
    LoseLevel();
    Run(1.2);
    ASSERT_TRUE(Shown(ScreenNames::kGameOverScreen));
    ASSERT_TRUE(Click(ButtonNames::kHome));
    const std::string stopped = Over()->scoreTxt->GetText();
    Run(0.5);
    // Half a second later the hidden label must be unchanged, and below 300 to prove that the
    // count was really cut short.
    EXPECT_EQ(Over()->scoreTxt->GetText(), stopped);
    EXPECT_LT(std::stoi(stopped), 300);
    ASSERT_TRUE(Click(ButtonNames::kPlay));
    Run(kSettle);
    // A routine or value left over from the first count would break the run from 0 to 20.
    const std::vector<int> again = LoseOnLevelAndCount(2);
    EXPECT_EQ(again, Upto(20));
}

TEST_F(ScreenFlow, PaddleSelectionStoresItsIndexAndTheNextGameShowsThatLook) {
    ASSERT_TRUE(Click(ButtonNames::kShop));
    Run(kSettle);
    const std::vector<std::string> fresh = Labels();
    ASSERT_GE(fresh.size(), 3u);
    // With nothing stored yet the first look counts as selected.
    EXPECT_EQ(fresh[0], ShopScreen::kSelected);
    for (std::size_t i = 1; i < fresh.size(); ++i) EXPECT_EQ(fresh[i], ShopScreen::kSelect);

    for (int pick = 0; pick < 2; ++pick) {  // the second pick of the same look changes nothing
        ASSERT_TRUE(Click("ChoosePaddle2"));
        // The default of -1 makes a missing value differ from any real index.
        EXPECT_EQ(Prefs::GetInt(StoredKeys::kSelectedIndex, -1), 2);
        std::vector<std::string> expected(fresh.size(), ShopScreen::kSelect);
        expected[2] = ShopScreen::kSelected;
        EXPECT_EQ(Labels(), expected);
    }
    // "Selected" wears its own colours, on the label and on its button, unlike every "Select".
    const ShopScreen* shop = screens->GetUIScreen(ScreenNames::kShop)->GetComponent<ShopScreen>();
    EXPECT_NE(shop->selectedLook.fill, shop->selectLook.fill);
    for (std::size_t i = 0; i < shop->statusLabels.size(); ++i) {
        const Text* label = shop->statusLabels[i];
        const ShopScreen::StatusLook& look = i == 2 ? shop->selectedLook : shop->selectLook;
        EXPECT_EQ(label->color, look.text) << "look " << i;
        EXPECT_EQ(label->gameObject->Parent()->GetComponent<Image>()->color, look.fill) << "look " << i;
    }
    // Holds a reference to the paddle's own list, read again below after the next game has
    // started. Here a choice of look 2 must not yet touch the paddle in play.
    const std::vector<GameObject*>& looks = LevelPlayController::instance->paddle->paddles;
    EXPECT_TRUE(looks[0]->ActiveSelf()) << "the game in progress keeps its look";

    Back();
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kPlay));
    Run(kSettle);
    for (std::size_t i = 0; i < looks.size(); ++i) EXPECT_EQ(looks[i]->ActiveSelf(), i == 2) << "look " << i;

    // Leaves through the pause menu and opens the shop again, to show that the labels follow the
    // stored index on a later visit.
    ASSERT_TRUE(Click(ButtonNames::kPause));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kExit));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kShop));
    Run(kSettle);
    EXPECT_EQ(Labels()[2], ShopScreen::kSelected);
    EXPECT_EQ(Labels()[0], ShopScreen::kSelect);
}

TEST_F(ScreenFlow, ClosingThePaddleSelectionClicksOnlyWithTheButton) {
    struct Case {
        bool byButton;
        int ticks;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.byButton ? "close button" : "back key");
        ASSERT_TRUE(Click(ButtonNames::kShop));
        Run(kSettle);
        // Cleared after the shop has opened, so the click that opened it isn't counted.
        log.Clear();
        if (c.byButton) {
            ASSERT_TRUE(Click(ButtonNames::kCloseClicked));
        } else {
            Back();
        }
        int ticks = 0;
        // Counts sounds whose clip is "tick", quotes included; it reads the clip without a null
        // check and so relies on every sound event having one.
        for (const TraceEvent& e : log.events)
            ticks += e.Name() == TraceEvents::kSfx && *e.Find("clip") == "\"tick\"" ? 1 : 0;
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(Current(), ScreenNames::kMenuScreen);
        Run(kSettle);
    }
}

TEST_F(ScreenFlow, AStoredLookWithoutAPictureMarksTheFirstLook) {
    // Index 40 has no label to mark, so the shop falls back to look 0. It is stored before the
    // shop opens, since the labels are read right after that.
    Prefs::SetInt(StoredKeys::kSelectedIndex, 40);
    ASSERT_TRUE(Click(ButtonNames::kShop));
    Run(kSettle);
    EXPECT_EQ(Labels()[0], ShopScreen::kSelected);
}
}  // namespace screens
