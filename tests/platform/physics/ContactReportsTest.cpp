#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"

using namespace physics_test;

namespace {

struct BounceCase {
    const char* name;
    Vec2 ballStart;
    Vec2 ballVelocity;
    Vec2 targetAt;
    float expectedSign;  // of the ball's vertical velocity read in its enter handler
};

class BounceReadsResolvedVelocity : public ::testing::TestWithParam<BounceCase> {};

// The game aims a ball by the direction the bounce gave it, so the enter handler must run after
// the step has resolved the contact.
TEST_P(BounceReadsResolvedVelocity, InTheEnterHandler) {
    const BounceCase& c = GetParam();
    Log log, targetLog;  // outlive the scene
    PhysicsScene s;
    s.world.SetGravity(c.ballVelocity.y > 0 ? Vec2{} : PhysicsWorld::kDefaultGravity);
    GameObject& ball = s.Ball("ball", c.ballStart);
    ball.GetComponent<Rigidbody2D>()->SetVelocity(c.ballVelocity);
    ball.AddComponent<ContactLog>(log);
    GameObject& target = s.KinematicBox("target", c.targetAt, {2.0f, 0.2f});
    target.AddComponent<ContactLog>(targetLog);

    ASSERT_TRUE(s.FramesUntil([&] { return log.Count(Got::Enter) > 0; }));
    const Report& enter = *log.First(Got::Enter);
    EXPECT_EQ(enter.other, "target");
    EXPECT_GT(enter.ownVelocity.y * c.expectedSign, 1.0f) << "vy " << enter.ownVelocity.y;
    EXPECT_NEAR(enter.point.y, c.targetAt.y + 0.1f * c.expectedSign, 0.05f) << "on the face struck";
    EXPECT_EQ(targetLog.Count(Got::Enter, "ball"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics2D, BounceReadsResolvedVelocity,
    ::testing::Values(BounceCase{"DroppedOntoPaddleGoesUp", {0, 1.0f}, {0, 0}, {0, 0}, +1.0f},
                      BounceCase{"StrikingUndersideGoesDown", {0, -1.0f}, {0, 6}, {0, 0}, -1.0f}),
    [](const auto& param) { return std::string(param.param.name); });

// As the ball re-aims itself off the paddle: the velocity set in the handler replaces the one
// the step computed and carries the ball from the next step on.
TEST(Physics2D, VelocitySetInAHandlerTakesOverFromTheNextStep) {
    struct Aim final : Component {
        bool aimed = false;
        void OnCollisionEnter2D(const Collision2D&) override {
            gameObject->GetComponent<Rigidbody2D>()->SetVelocity({4.8f, 6.4f});
            aimed = true;
        }
    };
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.5f});
    auto* aim = ball.AddComponent<Aim>();
    s.KinematicBox("paddle", {0, 0}, {2, 0.2f});
    ASSERT_TRUE(s.FramesUntil([&] { return aim->aimed; }));
    const Vec2 from = ball.Position().XY();
    s.engine.Frame(0.02);
    const Vec2 v = ball.GetComponent<Rigidbody2D>()->Velocity();
    EXPECT_NEAR(v.x, 4.8f, 1e-4f);
    EXPECT_NEAR(v.y, 6.4f - 9.81f * 0.02f, 1e-4f);
    EXPECT_NEAR(ball.Position().x - from.x, 4.8f * 0.02f, 1e-4f);
}

TEST(Physics2D, RestingContactGetsOneStayPerStepWithTheStepAsTimeStep) {
    Log log;  // outlive the scene
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.3f}, 0.0f);
    ball.AddComponent<ContactLog>(log);
    s.StaticBox("box", {0, 0}, {2, 0.2f});
    ASSERT_TRUE(s.FramesUntil([&] { return log.Count(Got::Enter) > 0; }));
    s.Frames(10);  // settle
    log.reports.clear();
    const long long before = s.world.StepCount();
    s.Frames(120);  // two seconds: long enough for Box2D to put the resting ball to sleep
    const long long steps = s.world.StepCount() - before;
    ASSERT_GT(steps, 90);
    ASSERT_EQ(log.Count(Got::Stay, "box"), steps);
    EXPECT_EQ(log.Count(Got::Exit), 0);
    float sum = 0.0f;
    for (std::size_t i = 0; i < log.reports.size(); ++i) {
        EXPECT_EQ(log.reports[i].step, before + static_cast<long long>(i) + 1);
        sum += log.reports[i].dt;
    }
    EXPECT_NEAR(sum, static_cast<float>(steps) * Clock::kFixedStep, 1e-4f);
}

TEST(Physics2D, TriggerEnterAndExitArriveOnceOnBothSides) {
    Log areaLog, ballLog;  // outlive the scene
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 2.0f});
    ball.AddComponent<ContactLog>(ballLog);
    GameObject& area = s.StaticBox("area", {0, 0}, {3, 1}, true);
    area.AddComponent<ContactLog>(areaLog);
    ASSERT_TRUE(s.FramesUntil([&] { return ball.Position().y < -2.0f; }));
    s.Frames(5);
    EXPECT_EQ(areaLog.Count(Got::TriggerEnter, "ball"), 1);
    EXPECT_EQ(areaLog.Count(Got::TriggerExit, "ball"), 1);
    EXPECT_EQ(ballLog.Count(Got::TriggerEnter, "area"), 1);
    EXPECT_EQ(ballLog.Count(Got::TriggerExit, "area"), 1);
    EXPECT_EQ(areaLog.Count(Got::Enter) + areaLog.Count(Got::Stay), 0) << "a trigger pushes nothing";
    EXPECT_LT(ball.Position().y, -2.0f) << "the ball passed through";
}

TEST(Physics2D, FastBallAgainstAThinWallBouncesAndIsReportedOnce) {
    Log log, wallLog;  // outlive the scene
    PhysicsScene s;
    s.world.SetGravity({});
    // 0.8 units a step against a wall 0.1 thick: only continuous collision catches it.
    GameObject& ball = s.Ball("ball", {-1.0f, 0}, 0.9f, BodyDef{.continuous = true});
    ball.GetComponent<Rigidbody2D>()->SetVelocity({40.0f, 0});
    ball.AddComponent<ContactLog>(log);
    GameObject& wall = s.StaticBox("wall", {1.0f, 0}, {0.1f, 4});
    wall.AddComponent<ContactLog>(wallLog);
    ASSERT_TRUE(s.FramesUntil([&] { return ball.GetComponent<Rigidbody2D>()->Velocity().x < 0; }, 60));
    s.Frames(10);
    EXPECT_EQ(log.Count(Got::Enter, "wall"), 1);
    EXPECT_EQ(wallLog.Count(Got::Enter, "ball"), 1);
    EXPECT_EQ(log.Count(Got::Exit, "wall"), 1);
}

// What a handler does to the objects of a contact.
enum class Action { DeactivateSelf, DeactivateOther, DestroySelf, DestroyOther };

// Acts once, on its first strike by the object named `by`.
struct Remover final : Component {
    Action action;
    std::string by;
    bool done = false;
    Remover(Action a, std::string striker) : action(a), by(std::move(striker)) {}
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (done || c.gameObject->name != by) return;
        done = true;
        switch (action) {
            case Action::DeactivateSelf:
                gameObject->SetActive(false);
                break;
            case Action::DeactivateOther:
                c.gameObject->SetActive(false);
                break;
            case Action::DestroySelf:
                gameObject->GetScene().Destroy(*gameObject);
                break;
            case Action::DestroyOther:
                gameObject->GetScene().Destroy(*c.gameObject);
                break;
        }
    }
};

struct RemoveCase {
    const char* name;
    Action action;
    bool onBall;  // the remover sits on the ball, else on the box
};

class HandlerRemovesAnObject : public ::testing::TestWithParam<RemoveCase> {};

// The handler's side hears of the strike, and so does the other side when the handler removes
// its own object, whichever side Box2D named first; nothing hears of a removed object
// afterwards, and later steps do not crash.
TEST_P(HandlerRemovesAnObject, TheStrikeIsHeardAndNothingAfter) {
    const RemoveCase& c = GetParam();
    Log ballLog, boxLog;  // outlive the scene
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.6f}, 0.0f);
    GameObject& box = s.StaticBox("box", {0, 0}, {2, 0.2f});
    // A second body resting on the box, so that the box keeps getting reports.
    s.Ball("other", {0.7f, 0.3f}, 0.0f);
    ball.AddComponent<ContactLog>(ballLog);
    box.AddComponent<ContactLog>(boxLog);
    (c.onBall ? ball : box).AddComponent<Remover>(c.action, c.onBall ? "box" : "ball");
    const bool removesSelf = c.action == Action::DeactivateSelf || c.action == Action::DestroySelf;
    const bool ballRemoved = removesSelf == c.onBall;
    const Log& removerLog = c.onBall ? ballLog : boxLog;
    const Log& otherLog = c.onBall ? boxLog : ballLog;

    const std::string removerName = c.onBall ? "box" : "ball";  // what the remover hears of
    const std::string otherName = c.onBall ? "ball" : "box";
    ASSERT_TRUE(s.FramesUntil([&] { return removerLog.Count(Got::Enter, removerName) > 0; }));
    EXPECT_EQ(removerLog.Count(Got::Enter, removerName), 1);
    if (removesSelf) {
        EXPECT_EQ(otherLog.Count(Got::Enter, otherName), 1) << "the other side hears of the strike too";
    }
    const Log& removedLog = ballRemoved ? ballLog : boxLog;
    const std::size_t removedHeard = removedLog.reports.size();
    const int boxHeardOfBall = boxLog.Count(Got::Stay, "ball") + boxLog.Count(Got::Exit, "ball");
    const int boxHeardOfOther = boxLog.Count(Got::Stay, "other");

    s.Frames(30);
    EXPECT_EQ(removedLog.reports.size(), removedHeard) << "no report reaches the removed object";
    if (ballRemoved) {
        EXPECT_EQ(boxLog.Count(Got::Stay, "ball") + boxLog.Count(Got::Exit, "ball"), boxHeardOfBall)
            << "nothing about the removed ball reaches the box";
        EXPECT_GT(boxLog.Count(Got::Stay, "other"), boxHeardOfOther)
            << "the box goes on hearing of what still touches it";
    } else {
        EXPECT_EQ(ballLog.Count(Got::Stay, "box") + ballLog.Count(Got::Exit, "box"), 0);
        EXPECT_LT(ball.Position().y, 0.0f) << "the ball falls once the box is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Physics2D, HandlerRemovesAnObject,
                         ::testing::Values(RemoveCase{"BallDeactivatesItself", Action::DeactivateSelf, true},
                                           RemoveCase{"BallDeactivatesBox", Action::DeactivateOther, true},
                                           RemoveCase{"BallDestroysItself", Action::DestroySelf, true},
                                           RemoveCase{"BoxDeactivatesBall", Action::DeactivateOther, false},
                                           RemoveCase{"BoxDestroysBall", Action::DestroyOther, false},
                                           RemoveCase{"BoxDeactivatesItself", Action::DeactivateSelf, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Physics2D, BallReleasedInsideATriggerGetsItsEnter) {
    Log areaLog;  // outlive the scene
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& area = s.StaticBox("area", {0, 0}, {2, 2}, true);
    area.AddComponent<ContactLog>(areaLog);
    GameObject& ball = s.Ball("ball", {5, 5});
    s.Frames(3);
    ball.SetActive(false);
    ball.SetPosition(Vec3{0.2f, 0.1f, 0});
    s.Frames(3);
    EXPECT_EQ(areaLog.Count(Got::TriggerEnter), 0);
    ball.SetActive(true);
    s.Frames(2);
    EXPECT_EQ(areaLog.Count(Got::TriggerEnter, "ball"), 1);
    // Leaving play inside the area says nothing; coming back is a new enter.
    ball.SetActive(false);
    s.Frames(2);
    ball.SetActive(true);
    s.Frames(2);
    EXPECT_EQ(areaLog.Count(Got::TriggerExit), 0);
    EXPECT_EQ(areaLog.Count(Got::TriggerEnter, "ball"), 2);
}

// A boost ball grows in its enter handler; the contact must go on as the same contact, or the
// ball would count a second strike.
TEST(Physics2D, ScalingInAHandlerKeepsTheContactGoing) {
    struct Grower final : Component {
        void OnCollisionEnter2D(const Collision2D&) override {
            gameObject->SetLocalScale(gameObject->LocalScale() * 1.4f);
        }
    };
    Log log;  // outlive the scene
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.5f}, 0.0f);
    ball.AddComponent<Grower>();
    ball.AddComponent<ContactLog>(log);
    s.StaticBox("box", {0, 0}, {2, 0.2f});
    ASSERT_TRUE(s.FramesUntil([&] { return log.Count(Got::Enter) > 0; }));
    s.Frames(60);
    EXPECT_EQ(log.Count(Got::Enter), 1);
    EXPECT_EQ(log.Count(Got::Exit), 0);
    EXPECT_NEAR(ball.Position().y, 0.1f + kBallRadius * 1.4f, 0.02f) << "it rests on its grown radius";
}

TEST(Physics2D, CollisionNamesTheOtherSideAndItsBody) {
    struct Capture final : Component {
        Collision2D seen;
        std::string tag;
        void OnCollisionEnter2D(const Collision2D& c) override {
            if (tag.empty()) {
                seen = c;
                tag = c.tag();
            }
        }
    };
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.6f});
    GameObject& box = s.StaticBox("box", {0, 0}, {2, 0.2f});
    box.tag = "Box";
    ball.tag = "Ball";
    auto* onBall = ball.AddComponent<Capture>();
    auto* onBox = box.AddComponent<Capture>();
    ASSERT_TRUE(s.FramesUntil([&] { return !onBall->tag.empty(); }));
    EXPECT_EQ(onBall->tag, "Box");
    EXPECT_EQ(onBall->seen.gameObject, &box);
    EXPECT_EQ(onBall->seen.collider, box.GetComponent<Collider2D>());
    EXPECT_EQ(onBall->seen.otherCollider, ball.GetComponent<Collider2D>());
    EXPECT_EQ(onBall->seen.rigidbody, nullptr);
    EXPECT_LT(onBall->seen.relativeVelocity.y, -1.0f) << "the ball was falling onto the box";
    EXPECT_EQ(onBox->tag, "Ball");
    EXPECT_EQ(onBox->seen.rigidbody, ball.GetComponent<Rigidbody2D>());
    EXPECT_GT(onBox->seen.relativeVelocity.y, 1.0f);
    EXPECT_NEAR(onBox->seen.point.y, 0.1f, 0.05f);
}

}  // namespace
