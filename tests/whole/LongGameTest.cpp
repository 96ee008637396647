#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../content/GameSceneFixture.h"
#include "app/Autopilot.h"
#include "platform/input/InputSystem.h"

namespace {
/// What a long game does again and again, done for long enough that anything kept per
/// repetition would show.
class LongGame : public gamescene::GameScene {};

/// The same with the input a player's finger goes through, so the autopilot can play.
class LongPlayedGame : public gamescene::PhoneGameScene {
protected:
    void SetUp() override {
        engine.AddSystem(std::make_unique<InputSystem>(false));
        PhoneGameScene::SetUp();
    }
};

TEST_F(LongGame, BurstsComingFasterThanTheyFadeKeepOnlyAsManyEffectsAsPlayAtOnce) {
    StartGame();
    HoldLevel();
    KeepBallsInPlay();
    // A power-up breaks every 0.05 s, as at the high levels of a long game.
    auto burstFor = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20.0); ++i) {
            level->CreatePowerBreakParticles({static_cast<float>(i % 5) - 2.0f, 1.0f, 0.0f});
            Frames(3);
        }
    };
    burstFor(3.0);
    const std::size_t settled = level->PowerBreakParticles().size();
    burstFor(30.0);
    // Ten times as many bursts again, and not one effect more.
    EXPECT_EQ(level->PowerBreakParticles().size(), settled);
}

TEST_F(LongPlayedGame, APlayerWhoMissesNothingKeepsNoMoreThrownObjectsInPlayThanTheBound) {
    constexpr auto kBound = static_cast<std::size_t>(LevelPlayController::kMaxPowerUpsInPlay);
    // The perfect autopilot far into a game: every ball a game makes, the releases of many
    // twentieth levels behind it, so each throws a dozen, and a count low enough that levels
    // go by every few seconds, each release adding its power-ups and boost balls to those
    // kept from before.
    Autopilot player(engine);
    player.SetEnabled(true);
    StartGame();
    level->createBalls(LevelRules{}.MaxBallsInAGame() - 1);
    level->level = 200;
    for (int n = 0; n < 10; ++n) level->CreatePowers();
    ASSERT_GE(level->PowerupsCount(), 12);
    while (!level->curLevelPowerUps.empty()) level->BreakPowerUp(*level->curLevelPowerUps.back());
    CompleteLevel();
    const int firstLevel = level->level;
    std::size_t most = 0;
    for (int frame = 0; frame < 300 * 60 && !game->isGameOver; ++frame) {
        player.BeforeFrame();
        engine.Frame(gamescene::kFrame);
        most = std::max(most, level->curLevelPowerUps.size());
        ASSERT_LE(level->curLevelPowerUps.size(), kBound) << "frame " << frame << ", level " << level->level;
    }
    EXPECT_FALSE(game->isGameOver) << "lost on level " << level->level;
    EXPECT_GE(level->level, firstLevel + 10) << "levels went by, each with its release";
    EXPECT_EQ(most, kBound) << "the bound was met";
}
}  // namespace
