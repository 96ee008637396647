#include <gtest/gtest.h>

#include "../content/GameSceneFixture.h"

namespace {
/// What a long game does again and again, done for long enough that anything kept per
/// repetition would show.
class LongGame : public gamescene::GameScene {};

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
}  // namespace
