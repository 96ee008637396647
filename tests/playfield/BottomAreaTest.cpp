/*
 * Drops balls and power-ups towards a trigger area at the bottom and checks what leaves play. An
 * object is lost by touching the area or by getting below it; either way it is switched off and
 * taken out of the level controller's list. An ordinary ball is also reset to its plain size and
 * damage, while a boost ball keeps its damage. A keeper ball high above the floor stays listed in
 * each test, which shows that the removal is selective.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FieldScene.h"
#include "playfield/Ball.h"
#include "playfield/BottomArea.h"
#include "playfield/Tags.h"

namespace {
/// The floor: a trigger area across the bottom, with a ball or power-up falling into it.
struct Floor {
    // Must stay declared before the floor reference, which is initialised from an object created
    // in this field.
    FieldScene field{3};
    GameObject& floor;
    Floor() : floor(MakeFloor(field)) {}

    static GameObject& MakeFloor(FieldScene& f) {
        ColliderDef trigger;
        // A trigger reports a touch without a bounce, so fallers sink through the area.
        trigger.isTrigger = true;
        // It covers x from -3 to 3 and y from -5.25 to -4.75.
        GameObject& o = f.Block("BottomArea", "", {6.0f, 0.5f}, {0, -5, 0}, nullptr, trigger);
        o.AddComponent<BottomArea>();
        return o;
    }
    GameObject& Faller(const char* tag) {
        GameObject& o = field.Body(tag, tag, {0, -3, 0});
        o.AddComponent<Ball>();
        // The underside starts 1.6 above the area, so at speed 4 it arrives after 0.4 s. Even if
        // the level 3 release push slowed it by 0.8, it would take 0.5 s, well inside the 1.5 s
        // the tests run.
        o.GetComponent<Rigidbody2D>()->SetVelocity({0, -4});
        return o;
    }
};
}  // namespace

TEST(BottomArea, OrdinaryBallLeavesPlayResetToPlain) {
    Floor f;
    GameObject& ball = f.Faller(Tags::kBall);
    GameObject& keeper = f.Faller(Tags::kBall);
    // Moved up and stopped, because Faller starts a ball on its way down.
    keeper.SetPosition({2, 3, 0});
    keeper.GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    f.field.flow->levelBalls = {&ball, &keeper};
    f.field.Frames(1);
    Ball* b = ball.GetComponent<Ball>();
    // Done after the first frame, since a release restores the size. It changes both damage and
    // scale, so the later checks can tell a reset from a ball that was never altered.
    b->IncreaseSize();
    f.field.Run(1.5);

    EXPECT_FALSE(ball.ActiveSelf());
    EXPECT_EQ(b->dmg, b->Damage);
    EXPECT_EQ(ball.LocalScale(), b->StartScale());
    EXPECT_EQ(f.field.flow->levelBalls, std::vector<GameObject*>{&keeper});
}

TEST(BottomArea, BoostBallAndPowerUpLeaveWithoutReset) {
    Floor f;
    GameObject& boost = f.Faller(Tags::kBoostBall);
    GameObject& power = f.field.Body("PowerUp", "PowerUp", {1, -3, 0}, 0.2f);
    power.GetComponent<Rigidbody2D>()->SetVelocity({0, -4});
    GameObject& keeper = f.field.Body("Keeper", Tags::kBall, {2, 3, 0});
    f.field.flow->levelBalls = {&boost, &keeper};
    f.field.flow->curLevelPowerUps = {&power};
    f.field.Frames(1);
    Ball* b = boost.GetComponent<Ball>();
    // Far from the base damage, so a reset would be noticed.
    b->dmg = 21;
    f.field.Run(1.5);

    EXPECT_FALSE(boost.ActiveSelf());
    EXPECT_FALSE(power.ActiveSelf());
    EXPECT_EQ(b->dmg, 21);  // keeps its boost until it is released again
    EXPECT_EQ(f.field.flow->levelBalls, std::vector<GameObject*>{&keeper});
    EXPECT_TRUE(f.field.flow->curLevelPowerUps.empty());
}

TEST(BottomArea, WhatPassesTheFloorWithoutTouchingItIsLostOnceBelowIt) {
    Floor f;
    // Thrown out beside the floor (it is 6 wide here), and a power-up fast enough to cross
    // the thin area between two steps.
    GameObject& beside = f.Faller(Tags::kBall);
    beside.SetPosition({10, -3, 0});
    GameObject& fast = f.field.Body("PowerUp", "PowerUp", {1, -3, 0}, 0.2f);
    fast.GetComponent<Rigidbody2D>()->SetVelocity({0, -100});
    // Outside the walls but still above the floor: still in play.
    GameObject& high = f.field.Body("High", Tags::kBall, {10, 30, 0});
    GameObject& keeper = f.field.Body("Keeper", Tags::kBall, {2, 3, 0});
    f.field.flow->levelBalls = {&beside, &high, &keeper};
    f.field.flow->curLevelPowerUps = {&fast};
    f.field.Frames(1);
    // Shows that a ball lost without touching the area is reset as well.
    beside.GetComponent<Ball>()->IncreaseSize();
    f.field.Run(1.5);

    EXPECT_FALSE(beside.ActiveSelf());
    EXPECT_EQ(beside.LocalScale(), beside.GetComponent<Ball>()->StartScale());
    EXPECT_FALSE(fast.ActiveSelf());
    EXPECT_TRUE(high.ActiveSelf());
    // The balls that remain keep their order.
    EXPECT_EQ(f.field.flow->levelBalls, (std::vector<GameObject*>{&high, &keeper}));
    EXPECT_TRUE(f.field.flow->curLevelPowerUps.empty());
}
