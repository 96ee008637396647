/*
 * Checks that what code does to a game object (scaling, moving, resizing, switching off,
 * destroying) reaches its Box2D body and collider, and that the body's motion comes back to the
 * object. Tests build a PhysicsScene, change an object, run frames and read back positions,
 * velocities, bounds or logged contacts. Several run a few frames before the change, so that a
 * body already in the world has to be updated. Collision size is measured by RestingGap, which
 * lets sideways gravity press a ball against a wall.
 */
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsScene.h"

using namespace physics_test;

namespace {

// Gravity pulls sideways, towards a wall whose face is at x = `face`: how far from it the
// ball's centre comes to rest, which is how large it collides.
float RestingGap(PhysicsScene& s, GameObject& ball, float face) {
    // Ninety frames are 1.5 seconds. An unscaled ball starting at x = 0 needs about 0.6 of them to
    // reach a face at 1.95, and the rest is time to settle. Callers pass a ball with bounciness 0,
    // since one still bouncing would show too large a gap.
    s.world.SetGravity({10.0f, 0});
    s.Frames(90);
    return face - ball.Position().x;
}

// Box2D keeps a skin of 0.01 round boxes and lets shapes sink in by up to 0.005.
constexpr float kSkin = 0.005f;
constexpr float kGapTolerance = 0.002f;

class ScaledBall : public ::testing::TestWithParam<float> {};

TEST_P(ScaledBall, CollidesAtItsScaledRadiusFromTheNextStep) {
    const float scale = GetParam();
    PhysicsScene s;
    s.world.SetGravity({});
    s.StaticBox("wall", {2.0f, 0}, {0.1f, 4});
    GameObject& ball = s.Ball("ball", {0, 0}, 0.0f);
    s.Frames(3);  // in the world at its first size
    ball.SetLocalScale(Vec3{scale, scale, 1});
    // The wall is centred at 2.0 and 0.1 thick, so its face is at 1.95. At scale 1.25 the expected
    // gap is 0.15 × 1.25 + 0.005 = 0.1925. Bounds leave the skin out: the width there is 0.375.
    EXPECT_NEAR(RestingGap(s, ball, 1.95f), kBallRadius * scale + kSkin, kGapTolerance) << "scale " << scale;
    EXPECT_NEAR(ball.GetComponent<Collider2D>()->Bounds().Width(), 2 * kBallRadius * scale, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Physics2D, ScaledBall, ::testing::Values(1.0f, 1.25f, 0.65f));

TEST(Physics2D, ScaledBallBouncesOffAWallFurtherOut) {
    float turn[2] = {};
    for (int i = 0; i < 2; ++i) {
        PhysicsScene s;
        s.world.SetGravity({});
        s.StaticBox("wall", {2.0f, 0}, {0.1f, 4});
        GameObject& ball = s.Ball("ball", {0, 0});
        s.Frames(3);
        ball.SetLocalScale(i == 0 ? Vec3{1, 1, 1} : Vec3{1.25f, 1.25f, 1});
        Rigidbody2D& rb = *ball.GetComponent<Rigidbody2D>();
        rb.SetVelocity({1.5f, 0});
        // Holds the furthest x the centre reached, first unscaled and then at 1.25. The condition
        // below also samples the position after the step that reversed the ball, before it ends
        // the run.
        turn[i] = ball.Position().x;
        ASSERT_TRUE(s.FramesUntil([&] {
            turn[i] = std::max(turn[i], ball.Position().x);
            return rb.Velocity().x < 0.0f;
        }));
        EXPECT_NEAR(rb.Velocity().x, -1.5f * 0.9f, 0.05f) << "it bounced";
    }
    // Sampled once a step (0.03 units at this speed), so only roughly.
    EXPECT_NEAR(turn[0] - turn[1], 0.25f * kBallRadius, 0.02f);
}

// The parent's (2, 1) and the child's (1, 3) multiply to a world scale of (2, 3). A circle cannot
// stretch, so the larger factor counts: diameter 1.0 × 3 = 3.0 on both axes.
TEST(Physics2D, CircleFollowsTheLargerWorldScaleOfItsParents) {
    PhysicsScene s;
    GameObject& parent = s.scene.CreateObject("parent");
    parent.SetLocalScale(Vec3{2, 1, 1});
    GameObject& child = s.scene.CreateObject("child", &parent);
    child.SetLocalScale(Vec3{1, 3, 1});
    auto* circle = child.AddComponent<CircleCollider2D>(0.5f);
    EXPECT_FLOAT_EQ(circle->Bounds().Width(), 3.0f);
    EXPECT_FLOAT_EQ(circle->Bounds().Height(), 3.0f);
}

struct BoundsCase {
    const char* name;
    Vec2 size;
    Vec2 offset;
    Vec3 scale;
    float rotation;
    Bounds2D expected;
};

class BoxBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(BoxBounds, AreTheWorldBoxOfTheCollider) {
    const BoundsCase& c = GetParam();
    PhysicsScene s;
    GameObject& o = s.scene.CreateObject("o");
    o.SetPosition(Vec3{1, 2, 0});
    o.SetLocalScale(c.scale);
    o.SetLocalRotation(c.rotation);
    auto* box = o.AddComponent<BoxCollider2D>(c.size, ColliderDef{.offset = c.offset});
    const Bounds2D b = box->Bounds();
    EXPECT_NEAR(b.min.x, c.expected.min.x, 1e-5f);
    EXPECT_NEAR(b.min.y, c.expected.min.y, 1e-5f);
    EXPECT_NEAR(b.max.x, c.expected.max.x, 1e-5f);
    EXPECT_NEAR(b.max.y, c.expected.max.y, 1e-5f);
}

// OffsetScales: the width 2 doubles to 4 and the offset 1 doubles to 2, so the centre moves from x
// = 1 to 3 and the box spans 1 to 5. QuarterTurn: 90 degrees swaps the sides, leaving a box 1 wide
// and 2 high around (1, 2).
INSTANTIATE_TEST_SUITE_P(
    Physics2D, BoxBounds,
    ::testing::Values(BoundsCase{"Plain", {2, 1}, {}, {1, 1, 1}, 0, {{0, 1.5f}, {2, 2.5f}}},
                      BoundsCase{"WidenedPaddle", {2, 1}, {}, {1.5f, 1, 1}, 0, {{-0.5f, 1.5f}, {2.5f, 2.5f}}},
                      BoundsCase{"OffsetScales", {2, 1}, {1, 0}, {2, 1, 1}, 0, {{1, 1.5f}, {5, 2.5f}}},
                      BoundsCase{"QuarterTurn", {2, 1}, {}, {1, 1, 1}, 90, {{0.5f, 1}, {1.5f, 3}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Physics2D, WidenedPaddleCatchesABallItWouldHaveMissed) {
    for (float scale : {1.0f, 1.5f}) {
        // Declared before the scene so that it is destroyed after it: ContactLog holds a plain
        // pointer to it.
        Log log;
        PhysicsScene s;
        GameObject& paddle = s.KinematicBox("paddle", {0, 0}, {1, 0.2f});
        s.Frames(2);
        paddle.SetLocalScale(Vec3{scale, 1, 1});
        GameObject& ball = s.Ball("ball", {0.7f, 1.0f});  // misses the unscaled paddle's edge by 0.05
        ball.AddComponent<ContactLog>(log);
        // Forty frames are about 0.67 seconds. The ball lands after about 0.4 and needs 0.7 more
        // to come down again, so a hit gives one enter, not two. At scale 1.5 the paddle reaches x
        // = 0.75, past the ball's centre.
        s.Frames(40);
        EXPECT_EQ(log.Count(Got::Enter, "paddle"), scale > 1 ? 1 : 0) << "scale " << scale;
    }
}

TEST(Physics2D, BoxSizeSetByCodeCollidesFromTheNextStep) {
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& wall = s.StaticBox("wall", {2.0f, 0}, {0.1f, 4});
    s.Frames(2);
    wall.GetComponent<BoxCollider2D>()->SetSize({0.5f, 4});
    EXPECT_EQ(wall.GetComponent<BoxCollider2D>()->Size(), (Vec2{0.5f, 4}));
    GameObject& ball = s.Ball("ball", {0, 0}, 0.0f);
    EXPECT_NEAR(RestingGap(s, ball, 1.75f), kBallRadius + kSkin, kGapTolerance);
}

TEST(Physics2D, KinematicBodyMovedByCodeReachesItOverTheNextStep) {
    PhysicsScene s;
    GameObject& paddle = s.KinematicBox("paddle", {0, -4}, {1.5f, 0.2f});
    Rigidbody2D& rb = *paddle.GetComponent<Rigidbody2D>();
    s.Frames(2);
    paddle.SetPosition(Vec3{0.3f, -4, 0});
    s.engine.Frame(0.02);
    // A moved kinematic body is not teleported: it gets the velocity that covers the distance in
    // one step, 0.3 / 0.02 = 15 units a second, which is what lets it push what it meets.
    EXPECT_NEAR(rb.Velocity().x, 0.3f / 0.02f, 1e-3f);
    EXPECT_NEAR(rb.Position().x, 0.3f, 1e-5f);
    EXPECT_NEAR(paddle.Position().x, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(paddle.Position().y, -4.0f);
    s.engine.Frame(0.02);
    EXPECT_EQ(rb.Velocity(), Vec2{}) << "no move by code, no velocity";
    EXPECT_NEAR(rb.Position().x, 0.3f, 1e-5f);
}

TEST(Physics2D, PaddleSweptIntoABallPushesItAhead) {
    PhysicsScene s;
    s.StaticBox("floor", {0, -0.1f}, {20, 0.2f});
    GameObject& ball = s.Ball("ball", {1.0f, kBallRadius}, 0.0f);
    GameObject& paddle = s.KinematicBox("paddle", {-1.0f, 0.25f}, {1.0f, 0.5f});
    s.Frames(10);
    float x = -1.0f;
    // A frame is shorter than the 0.02 step, so some frames move the paddle without stepping, and
    // the next step has to cover both moves.
    for (int i = 0; i < 60; ++i) {  // 6 units a second, one move per frame as the game does
        x += 0.1f;
        paddle.SetPosition(Vec3{x, 0.25f, 0});
        s.engine.Frame(kFrame);
    }
    EXPECT_GT(ball.Position().x, paddle.Position().x + 0.5f + kBallRadius - 0.02f)
        << "pushed, not passed through";
    EXPECT_GT(ball.GetComponent<Rigidbody2D>()->Velocity().x, 1.0f)
        << "the paddle's motion went into the ball";
}

TEST(Physics2D, DynamicBodyMovedByCodeKeepsItsVelocity) {
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& ball = s.Ball("ball", {0, 0});
    ball.GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    s.Frames(3);
    ball.SetPosition(Vec3{5, 5, 0});
    s.engine.Frame(0.02);
    // A dynamic body, unlike a kinematic one, jumps to the new position and then makes its normal
    // step: 5 + 1 × 0.02 = 5.02.
    EXPECT_NEAR(ball.Position().x, 5.02f, 1e-5f);
    EXPECT_NEAR(ball.Position().y, 5.0f, 1e-5f);
    EXPECT_EQ(ball.GetComponent<Rigidbody2D>()->Velocity(), (Vec2{1, 0}));
}

TEST(Physics2D, StaticColliderMovedByCodeIsStruckWhereItNowIs) {
    Log log;
    PhysicsScene s;
    GameObject& box = s.StaticBox("box", {0, 0}, {1, 0.2f});
    GameObject& ball = s.Ball("ball", {3, 1});
    ball.AddComponent<ContactLog>(log);
    box.SetPosition(Vec3{3, 0, 0});
    s.Frames(40);
    EXPECT_EQ(log.Count(Got::Enter, "box"), 1);
}

TEST(Physics2D, ReactivatedBodyStartsWhereItsObjectIsWithTheVelocitySetMeanwhile) {
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& ball = s.Ball("ball", {0, 0}, 0.9f, BodyDef{.mass = 2.0f});
    Rigidbody2D& rb = *ball.GetComponent<Rigidbody2D>();
    rb.SetVelocity({4, 0});
    s.Frames(5);
    ball.SetActive(false);
    EXPECT_FALSE(rb.IsSimulated());
    EXPECT_EQ(rb.Velocity(), Vec2{}) << "a body out of play stands still";
    ball.SetPosition(Vec3{-3, 2, 0});
    s.Frames(5);
    ball.SetActive(true);
    s.engine.Frame(0.02);
    // Had the old velocity of 4 survived, this step would have carried the ball 0.08 to the right.
    EXPECT_NEAR(ball.Position().x, -3.0f, 1e-6f);
    EXPECT_NEAR(ball.Position().y, 2.0f, 1e-6f);

    // A velocity set and a push given while out of play are there when it comes back, as when
    // a pooled ball pushes itself off as it is released.
    ball.SetActive(false);
    rb.SetVelocity({0, 1});
    // An impulse of 2 on a mass of 2 adds 1 to x, giving (1, 1), which can be read at once
    // although the body is out of play.
    rb.AddImpulse({2, 0});
    EXPECT_EQ(rb.Velocity(), (Vec2{1, 1}));
    ball.SetActive(true);
    EXPECT_EQ(rb.Velocity(), (Vec2{1, 1}));
    s.engine.Frame(0.02);
    EXPECT_NEAR(ball.Position().x, -3.0f + 0.02f, 1e-5f);
}

TEST(Physics2D, ComponentsMayComeInAnyOrderAndBeSwitchedOff) {
    Log log;
    PhysicsScene s;
    s.StaticBox("box", {0, 0}, {2, 0.2f});
    GameObject& ball = s.scene.CreateObject("ball");
    ball.SetPosition(Vec3{0, 1, 0});
    auto* circle = ball.AddComponent<CircleCollider2D>(kBallRadius);  // static until the body comes
    auto* rb = ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<ContactLog>(log);
    EXPECT_EQ(circle->AttachedRigidbody(), rb);
    s.Frames(40);
    EXPECT_EQ(log.Count(Got::Enter, "box"), 1) << "the ball fell as a dynamic body";

    circle->SetEnabled(false);
    s.Frames(40);
    EXPECT_LT(ball.Position().y, -1.0f) << "without its collider it falls through";
    EXPECT_TRUE(rb->IsSimulated());
}

TEST(Physics2D, BodiesBuiltInsideASceneBuildAndDestroyedLeaveTheWorld) {
    PhysicsScene s;
    GameObject* ball = nullptr;
    {
        SceneBuild build(s.scene);
        ball = &s.Ball("ball", {0, 0});
        s.Ball("child", {0, 1}).SetParent(ball);
    }
    s.Frames(2);
    EXPECT_EQ(s.world.SimulatedBodyCount(), 2u);
    // Destroying the parent takes the child along, so both bodies have to go. The last check asks
    // Box2D itself, which would show a body left behind in its world.
    s.scene.Destroy(*ball);
    s.Frames(2);
    EXPECT_EQ(s.world.SimulatedBodyCount(), 0u);
    EXPECT_EQ(s.world.Box2DWorld().GetBodyCount(), 0);
}

}  // namespace
