// The game state on the real scene: the reset at game start, the bridge and helper-paddle
// timers, pause, game over with its leaderboard report and hand-over, achievements, and the
// background cross-fade.
#include "../content/GameSceneFixture.h"
#include "platform/Clock.h"
#include "platform/TraceEvents.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "playfield/HelperPaddle.h"
#include "screens/ScreenKinds.h"
#include "services/GPGSIds.h"

namespace {

// Drives the game-state controller through a started game and checks what it switches, shows and
// reports. SetUp starts the game, so a test begins with a fresh state; it then calls the
// controller or raises an event, runs frames, and reads objects, the last screen, the store or the
// trace. The timing tests look just before and just after a deadline. The time scale, the store
// and the trace carry over within a test, so tests with two parts reset what the first part left
// behind.
class GameState : public gamescene::GameScene {
protected:
    void SetUp() override {
        GameScene::SetUp();
        StartGame();
        HoldLevel();
        KeepBallsInPlay();
    }
    // The image's object must carry a CanvasGroup, as the result is dereferenced unchecked.
    CanvasGroup& Group(Image* image) { return *image->gameObject->GetComponent<CanvasGroup>(); }
};

TEST_F(GameState, GameStartResetsTheGameState) {
    store.SetInt(StoredKeys::kHighScore, 120);
    // Both timers are left running and the flag is set, so the second start has something to
    // clear.
    game->EnableBridge();
    game->EnableHelperPaddle();
    game->isGameOver = true;
    StartGame();
    EXPECT_FALSE(game->isGameOver);
    EXPECT_EQ(game->highScore, 120);
    EXPECT_FALSE(game->bridge->ActiveSelf());
    EXPECT_FALSE(game->helperPaddle->ActiveSelf());
    // Hiding the objects is not enough: a timer left from the old game could switch off a bridge
    // caught early in the new one.
    EXPECT_EQ(game->RunningRoutines(GamePlayController::kBridgeAdjustement), 0);
    EXPECT_EQ(game->RunningRoutines(GamePlayController::kHelperPaddle), 0);
}

TEST_F(GameState, BridgeStaysTenSecondsFromTheLatestCatchAndStandsStillWhilePaused) {
    game->EnableBridge();
    EXPECT_TRUE(game->bridge->ActiveSelf());
    Run(8.0);
    game->EnableBridge();
    // This is 17.9 s after the first catch, so the bridge would be gone if the second catch had
    // not restarted the 10 s.
    Run(9.9);
    EXPECT_TRUE(game->bridge->ActiveSelf()) << "a fresh 10 s from the second catch";
    Run(0.2);
    EXPECT_FALSE(game->bridge->ActiveSelf());

    game->EnableBridge();
    Run(5.0);
    engine.SetTimeScale(0.0f);
    Run(20.0);
    EXPECT_TRUE(game->bridge->ActiveSelf()) << "paused: its time stands still";
    engine.SetTimeScale(1.0f);
    // Game time is now 5.0 + 4.9 = 9.9 s; the 20 s run at time scale zero adds nothing.
    Run(4.9);
    EXPECT_TRUE(game->bridge->ActiveSelf());
    Run(0.2);
    EXPECT_FALSE(game->bridge->ActiveSelf());
}

TEST_F(GameState, HelperPaddleShowsSevenSecondsPatrollingBetweenItsPoints) {
    game->EnableHelperPaddle();
    GameObject* helper = game->helperPaddle;
    auto* patrol = helper->GetComponent<HelperPaddle>();
    ASSERT_EQ(patrol->points.size(), 2u);
    const float startX = helper->Position().x;
    Run(1.0);
    // The first point lies left of the middle: 1 unit a second that way.
    EXPECT_NEAR(helper->Position().x, startX - 1.0f, 0.02f);
    const float turnX = patrol->points[0]->Position().x;
    // The target index changes to 1 when the paddle turns at point 0; it turns within
    // kTurnDistance of the point, not exactly on it.
    ASSERT_TRUE(RunUntil([&] { return patrol->Target() == 1; }, 6.0));
    EXPECT_LT(std::abs(helper->Position().x - turnX), HelperPaddle::kTurnDistance);
    Run(0.5);
    EXPECT_GT(helper->Position().x, turnX) << "heads for the other point";
    EXPECT_TRUE(helper->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !helper->ActiveSelf(); }, 7.0));

    game->EnableHelperPaddle();
    EXPECT_FLOAT_EQ(helper->Position().x, startX) << "shown again from where it began";
}

TEST_F(GameState, PauseStopsTheClockAndShowsThePauseScreenUnlessTheGameIsOver) {
    game->Pause();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(trace.Last(TraceEvents::kSfx, "clip"), "\"tick\"");
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kPauseScreen);

    // The first half left the clock stopped, so it is started by hand before checking that a
    // refused pause leaves it alone.
    engine.SetTimeScale(1.0f);
    StartGame();
    // Set after StartGame, which clears the flag.
    game->isGameOver = true;
    trace.Clear();
    GameObject* before = GameManager::instance->lastScreen;
    game->Pause();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(trace.Of(TraceEvents::kSfx).empty());
    EXPECT_EQ(GameManager::instance->lastScreen, before);
}

TEST_F(GameState, GameOverReportsTheLevelAndHandsOverOneSecondLater) {
    // A level set by hand shows that the score reported is the level number itself.
    level->level = 37;
    game->EnableBridge();
    game->EnableHelperPaddle();
    EventManager::GetInstance()->CallGameOver();
    EXPECT_TRUE(game->isGameOver);
    EXPECT_EQ(trace.Last(TraceEvents::kGames, "action"), "\"leaderboard\"");
    EXPECT_EQ(trace.Last(TraceEvents::kGames, "id"),
              "\"" + std::string(GPGSIds::leaderboard_best_score) + "\"");
    EXPECT_EQ(trace.Last(TraceEvents::kGames, "score"), "37");
    Run(0.95);
    EXPECT_NE(GameManager::instance->lastScreen->name, ScreenNames::kGameOverScreen);
    // The bridge has most of its 10 s left, so its going below is due to the hand-over and not to
    // its own timer.
    EXPECT_TRUE(game->bridge->ActiveSelf());
    Run(0.1);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kGameOverScreen);
    EXPECT_FALSE(game->bridge->ActiveSelf());
    EXPECT_FALSE(game->helperPaddle->ActiveSelf());
    EXPECT_FALSE(game->GamePlayScreen->ActiveSelf());
}

TEST_F(GameState, AchievementsUnlockOnlyAtTheirLevels) {
    const struct {
        int level;
        const char* id;
    } cases[] = {{25, GPGSIds::achievement_good_job},
                 {50, GPGSIds::achievement_fantastic},
                 {100, GPGSIds::achievement_mind_blowing},
                 {125, GPGSIds::achievement_extraordinary},
                 {150, GPGSIds::achievement_champ},
                 {60, nullptr},
                 {26, nullptr},
                 {1, nullptr}};
    for (const auto& c : cases) {
        // Clearing for each case makes the count below cover this one call.
        trace.Clear();
        game->Unlock_Acheievemnt(c.level);
        const auto games = trace.Of(TraceEvents::kGames);
        if (c.id == nullptr) {
            EXPECT_TRUE(games.empty()) << "level " << c.level;
        } else {
            ASSERT_EQ(games.size(), 1u) << "level " << c.level;
            EXPECT_EQ(*games[0].Find("action"), "\"achievement\"");
            EXPECT_EQ(*games[0].Find("id"), "\"" + std::string(c.id) + "\"");
        }
    }
}

TEST_F(GameState, ReachingLevel125WithANewBestUnlocksItsAchievementButNotWithoutOne) {
    CompleteLevelInto(125);
    // The best is stored as ten points a level: 125 * 10 = 1250.
    EXPECT_EQ(store.GetInt(StoredKeys::kHighScore, 0), 1250);
    EXPECT_EQ(trace.Last(TraceEvents::kGames, "id"),
              "\"" + std::string(GPGSIds::achievement_extraordinary) + "\"");

    trace.Clear();
    StartGame();
    // The same level gives 1250 again, which does not beat the stored 1250, so neither a new best
    // nor the achievement follows.
    CompleteLevelInto(125);
    EXPECT_TRUE(trace.Of(TraceEvents::kGames).empty()) << "1250 is already the best";
}

TEST_F(GameState, BackgroundCrossFadesToANewColourInFiftyOneFramesEvenWhilePaused) {
    ASSERT_GE(game->bgColors.size(), 6u);
    CanvasGroup& g1 = Group(game->Bg1);
    CanvasGroup& g2 = Group(game->Bg2);
    ASSERT_EQ(g1.alpha, 1.0f);
    // With the time scale at zero the fade can only advance by frames, not by game time.
    engine.SetTimeScale(0.0f);
    game->ChangeBg();
    EXPECT_EQ(game->Bg2->color, game->bgColors[static_cast<std::size_t>(game->BgColorIndex())]);
    int frames = 0;
    // The limit of 100 frames ends the loop if the fade never completes, and the count check then
    // fails.
    while (g2.alpha != 1.0f && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(g1.alpha, 0.0f);

    engine.SetTimeScale(1.0f);
    game->ChangeBg();  // Bg2 is the visible one now: Bg1 takes the colour
    EXPECT_EQ(game->Bg1->color, game->bgColors[static_cast<std::size_t>(game->BgColorIndex())]);
    // Sixty frames cover the 51 of a fade with nine to spare.
    Frames(60);
    EXPECT_EQ(g1.alpha, 1.0f);
    EXPECT_EQ(g2.alpha, 0.0f);
}
}  // namespace
