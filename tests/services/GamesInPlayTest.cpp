// The games service as the real game scene uses it: sign-in at start-up, the leaderboard at
// every game over, the achievements at their levels, and play going on while signed out.
#include <gtest/gtest.h>

#include <memory>

#include "../content/GameSceneFixture.h"
#include "ServiceTestSupport.h"
#include "content/services/GamesRegistration.h"
#include "platform/TraceEvents.h"
#include "platform/games/GamesScreen.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "screens/ScreenKinds.h"
#include "services/GPGSIds.h"
#include "services/ServiceConfig.h"

namespace {
class GamesInPlay : public gamescene::GameScene {
protected:
    void SetUp() override {
        // The service and the input system are in place before the base class sets up the scene,
        // so the sign-in at start-up can find the service. If the order were turned round, the
        // tests would start without it.
        games = &engine.AddSystem(
            std::make_unique<LocalGamesService>(std::filesystem::path(), GamesRegistration()));
        input = &InputSystem::Of(engine);
        GameScene::SetUp();
    }

    /// The level flow reaching `next` the way a completed level does.
    void ReachLevel(int next) {
        // CreateNewLevel takes the last step itself, so the level is set one lower first:
        // ReachLevel(25) stores 24 and lets the flow arrive at 25.
        level->level = next - 1;
        level->CreateNewLevel();
    }
    void GameOver() {
        EventManager::GetInstance()->CallGameOver();
        Run(1.5);  // the hand-over to the game-over screen
    }
    void Click(const char* name) { service_test::Click(engine, *input, name); }
    std::vector<std::string> GamesEvents(std::string_view action, std::string_view field) const {
        std::vector<std::string> out;
        for (const TraceEvent& e : trace.Of(TraceEvents::kGames)) {
            // Fields hold JSON text, so the action is compared in its quoted form and the results
            // keep theirs: a score comes back as 37, an id with quotes around it. Both lookups are
            // dereferenced unchecked, so ask only for a field that each event of that action
            // carries.
            if (*e.Find("action") == TraceEvent::Quote(action)) out.push_back(*e.Find(field));
        }
        return out;
    }

    // As a member this is built before SetUp runs and destroyed after TearDown. A setting made in
    // SetUp therefore survives the first reset and is cleared by the second.
    service_test::ControlsReset controls;
    LocalGamesService* games = nullptr;
    InputSystem* input = nullptr;
};

class GamesSignedOut : public GamesInPlay {
protected:
    void SetUp() override {
        // This must stay ahead of the base SetUp, since the sign-in happens during start-up and
        // would otherwise succeed.
        ServiceControls::SetGamesSignedIn(false);  // `games signedin no` before start-up
        GamesInPlay::SetUp();
    }
};
}  // namespace

TEST_F(GamesInPlay, ThePlayerIsSignedInAtStartUpAndTheLeaderboardGetsTheLevelOfEveryGameAlsoBelowTheBest) {
    EXPECT_TRUE(games->IsAuthenticated());
    // The best is counted at ten points a level, so 500 stands for level 50. Level 37 is worth 370
    // and level 1 is worth 10: neither beats it, yet both must reach the leaderboard.
    store.SetInt(StoredKeys::kHighScore, 500);
    StartGame();
    Frames(2);
    level->level = 37;
    GameOver();
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kGameOverScreen);

    EventManager::GetInstance()->CallRestart(false);
    EventManager::GetInstance()->CallGameStart();
    Frames(2);
    // The restart has to bring the level back to 1. Otherwise the second score would say nothing
    // about a new game.
    ASSERT_EQ(level->level, 1);
    GameOver();

    EXPECT_EQ(GamesEvents("leaderboard", "score"), (std::vector<std::string>{"37", "1"}))
        << "levels, not scores";
    EXPECT_EQ(games->Record().Scores(GPGSIds::leaderboard_best_score), (std::vector<std::int64_t>{37, 1}));
    EXPECT_EQ(store.GetInt(StoredKeys::kHighScore, 0), 500);
}

TEST_F(GamesInPlay, TheFiveAchievementsUnlockOnlyAtTheirLevelsAndOnlyWithANewBest) {
    // Every milestone is tried with the level before and the level after it, so an unlock that
    // comes one level early or late, or a second time, changes the list of events.
    const int milestones[] = {24, 25, 26, 49, 50, 51, 99, 100, 101, 124, 125, 126, 149, 150, 151};
    struct Case {
        int storedBest;
        std::vector<std::string> unlocked;
    };
    const Case cases[] = {
        {10,
         {GPGSIds::achievement_good_job, GPGSIds::achievement_fantastic, GPGSIds::achievement_mind_blowing,
          GPGSIds::achievement_extraordinary, GPGSIds::achievement_champ}},
        // 1000 is level 100 already: reaching 25, 50 or 100 again sets no new best.
        {1000, {GPGSIds::achievement_extraordinary, GPGSIds::achievement_champ}},
    };
    for (const Case& c : cases) {
        store.SetInt(StoredKeys::kHighScore, c.storedBest);
        // Without this the second case would also count the unlocks of the first.
        trace.Clear();
        StartGame();
        Frames(1);
        for (int l : milestones) ReachLevel(l);
        std::vector<std::string> expected;
        for (const std::string& id : c.unlocked) expected.push_back(TraceEvent::Quote(id));
        EXPECT_EQ(GamesEvents("achievement", "id"), expected) << "stored best " << c.storedBest;
        // Ending the game and restarting leaves the scene ready for the next case's StartGame.
        GameOver();
        EventManager::GetInstance()->CallRestart(false);
    }
}

TEST_F(GamesInPlay, TheMenuButtonsOpenTheServicesOwnScreensOverTheMenu) {
    Frames(30);  // the menu's entrance
    Click(ButtonNames::kAchievements);
    ASSERT_NE(games->OpenScreen(), nullptr);
    EXPECT_EQ(games->OpenScreen()->GetKind(), GamesScreen::Kind::Achievements);
    // The screen lists six achievements, one more than the five that the milestone levels unlock.
    EXPECT_EQ(games->OpenScreen()->Rows().size(), 6u);
    Click(GamesScreen::kCloseButton);
    EXPECT_EQ(games->OpenScreen(), nullptr);

    Click(ButtonNames::kLeaderboard);
    ASSERT_NE(games->OpenScreen(), nullptr);
    EXPECT_EQ(games->OpenScreen()->GetKind(), GamesScreen::Kind::Leaderboards);
    // The back key closes the service's screen and nothing else: the menu stays, no quit question.
    input->InjectKeyDown(Key::Back);
    Frames(2);
    EXPECT_EQ(games->OpenScreen(), nullptr);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kMenuScreen);
}

TEST_F(GamesSignedOut, EveryRequestIsRefusedAndPlayGameOverAndTheMenuGoOnAsUsual) {
    EXPECT_FALSE(games->IsAuthenticated());
    StartGame();
    Frames(2);
    // Level 25 is an achievement level and a new best, so it makes exactly one achievement
    // request, and it stores 25 * 10 = 250.
    ReachLevel(25);
    GameOver();
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kGameOverScreen);
    EXPECT_EQ(store.GetInt(StoredKeys::kHighScore, 0), 250)
        << "the best is stored whether or not the service takes it";

    Click(ButtonNames::kHome);
    Frames(30);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kMenuScreen);
    Click(ButtonNames::kAchievements);
    Click(ButtonNames::kLeaderboard);
    EXPECT_EQ(games->OpenScreen(), nullptr);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kMenuScreen);

    EXPECT_EQ(GamesEvents("signin", "ok"), std::vector<std::string>{"false"});
    for (const char* action : {"achievement", "leaderboard", "showAchievements", "showLeaderboard"}) {
        // One "false" for each action means that the request was made once, refused and not
        // repeated: one from level 25, one from the game over and one from each menu button.
        EXPECT_EQ(GamesEvents(action, "ok"), std::vector<std::string>{"false"}) << action;
    }
    EXPECT_TRUE(games->Record().achievements.empty());
    EXPECT_TRUE(games->Record().Scores(GPGSIds::leaderboard_best_score).empty());
}
