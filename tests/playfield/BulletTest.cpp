/*
 * Flies bullets through the engine and checks their speed and what they do to a box or a brick. A
 * bullet moves along its own up direction, delivers its damage or knocks out the brick, and then
 * switches itself off. The game-over flag in the shared state controller stops that effect.
 */
#include <gtest/gtest.h>

#include "FieldScene.h"
#include "platform/Clock.h"
#include "playfield/Box.h"
#include "playfield/Brick.h"
#include "playfield/Bullet.h"
#include "playfield/Tags.h"

namespace {
/// A bullet as the gun templates make it: a dynamic body without gravity, flying by itself.
GameObject& MakeBullet(FieldScene& field, Vec3 position, int damage = 1) {
    GameObject& o = field.scene.CreateObject("Bullet_1");
    o.tag = Tags::kBullet;
    o.SetPosition(position);
    BodyDef body;
    body.gravityScale = 0.0f;
    // Continuous detection keeps a moving bullet from passing through a thin brick between two
    // steps.
    body.continuous = true;
    o.AddComponent<Rigidbody2D>(body);
    o.AddComponent<BoxCollider2D>(Vec2{0.1f, 0.3f});
    o.AddComponent<Bullet>()->damage = damage;
    return o;
}
}  // namespace

TEST(Bullet, FliesSevenUnitsASecondAlongItsOwnUpAndStandsStillWhenPaused) {
    FieldScene field;
    GameObject& straight = MakeBullet(field, {0, 0, 0});
    GameObject& tilted = MakeBullet(field, {3, -3, 0});
    // Turned a quarter to the left, so it should travel from x = 3 to x = -4 with y unchanged.
    tilted.SetLocalRotation(90.0f);  // its up points to −x
    field.Run(1.0);
    // The tolerance is about one physics step of flight: 7 * 0.02 = 0.14.
    EXPECT_NEAR(straight.Position().y, 7.0f, 0.15f);
    EXPECT_NEAR(straight.Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(tilted.Position().x, 3.0f - 7.0f, 0.15f);
    EXPECT_NEAR(tilted.Position().y, -3.0f, 1e-4f);

    const float y = straight.Position().y;
    Time::SetTimeScale(0.0f);
    field.Run(0.5);
    EXPECT_FLOAT_EQ(straight.Position().y, y);
    // The time scale is global, so leaving it at 0 would freeze the tests that run afterwards.
    Time::SetTimeScale(1.0f);
}

TEST(Bullet, HitsTheBoxForItsDamageAndVanishes) {
    FieldScene field(1, 10);
    GameObject& box = field.Block("Box", Tags::kBox, {1.0f, 1.0f}, {0, 2, 0});
    box.AddComponent<Box>();
    GameObject& bullet = MakeBullet(field, {0, 0, 0}, 3);
    // The gap from the bullet's tip to the box is 1.5 - 0.15 = 1.35, flown in about 0.2 s. One hit
    // takes 10 - 3 = 7.
    field.Run(0.6);
    EXPECT_EQ(field.flow->levelTarget, 7);
    EXPECT_FALSE(bullet.ActiveSelf());
}

TEST(Bullet, KnocksOutABrickAndVanishes) {
    FieldScene field;
    GameObject& brick = field.Block("Brick", Tags::kBrick, {1.0f, 0.3f}, {0, 2, 0});
    brick.AddComponent<Brick>();
    GameObject& bullet = MakeBullet(field, {0, 0, 0});
    // The brick's underside is 1.7 away, reached after about 0.25 s.
    field.Run(0.6);
    EXPECT_FALSE(brick.ActiveSelf());
    EXPECT_FALSE(bullet.ActiveSelf());
}

TEST(Bullet, AfterGameOverNeitherHitsNorVanishes) {
    FieldScene field(1, 10);
    // The controller itself is disabled; the bullet depends just on this flag.
    field.state->isGameOver = true;
    GameObject& box = field.Block("Box", Tags::kBox, {1.0f, 1.0f}, {0, 2, 0});
    box.AddComponent<Box>();
    GameObject& bullet = MakeBullet(field, {0, 0, 0});
    // Same distance as in the box test above, so the bullet has reached the box well before the
    // checks.
    field.Run(0.6);
    EXPECT_EQ(field.flow->levelTarget, 10);
    EXPECT_TRUE(bullet.ActiveSelf());
}
