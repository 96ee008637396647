#include <gtest/gtest.h>

#include <cmath>

#include "../content/GameSceneFixture.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
/// The real game in play, then one frame that took `GetParam()` seconds of real time (the
/// device slept, a debugger held the process).
class Stall : public gamescene::GameScene, public testing::WithParamInterface<double> {};

TEST_P(Stall, AtMostFivePhysicsStepsAndATenthOfASecondOfGameTimeThenPlayGoesOn) {
    StartGame();
    KeepBallsInPlay();
    Run(3.0);
    ASSERT_FALSE(game->isGameOver);
    PhysicsWorld& physics = engine.CurrentScene().GetSystem<PhysicsWorld>();
    const long long stepsBefore = physics.StepCount();
    const double timeBefore = engine.GetClock().Time();

    engine.Frame(GetParam());

    EXPECT_LE(physics.StepCount() - stepsBefore, Clock::kMaxStepsPerFrame);
    EXPECT_LE(engine.GetClock().Time() - timeBefore, Clock::kMaxRealDelta + 1e-6);
    // The next frames are ordinary ones: no step owed from the stall is paid later.
    const long long stepsAfterStall = physics.StepCount();
    Frames(6);
    EXPECT_LE(physics.StepCount() - stepsAfterStall, 6);

    Run(2.0);
    EXPECT_EQ(physics.NonFiniteRefusals(), 0);
    ASSERT_FALSE(level->levelBalls.empty());
    for (const GameObject* ball : level->levelBalls) {
        const Vec3 p = ball->Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << ball->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, Stall, testing::Values(10.0, 3600.0),
                         [](const testing::TestParamInfo<double>& param) {
                             return std::to_string(static_cast<int>(param.param)) + "Seconds";
                         });
}  // namespace
