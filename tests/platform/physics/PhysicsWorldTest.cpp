/*
 * Checks the physics world as a whole: how many fixed steps a frame gives, what gravity, forces,
 * impulses and drag do to velocity, which layers touch, and how non-finite numbers are turned
 * away. Those tests work through game objects in a PhysicsScene and read back velocities,
 * positions and counters. The last ones drive a b2World directly: ProxiesAndContacts plays one
 * seeded run of bodies in two worlds so that their numbering can be compared, and the timer test
 * steps a bare world.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "PhysicsScene.h"

using namespace physics_test;

namespace {

TEST(Physics2D, StepsFollowTheGameClock) {
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0});
    s.engine.Frame(0.1);
    EXPECT_EQ(s.world.StepCount(), 5);

    s.engine.SetTimeScale(0.0f);
    s.Frames(30);
    EXPECT_EQ(s.world.StepCount(), 5) << "time scale 0 gives no steps";
    const float y = ball.Position().y;
    EXPECT_LT(y, 0.0f);

    s.engine.SetTimeScale(1.0f);
    // Ten seconds would be 500 steps of 0.02; the cap of 5 takes the count from 5 to 10.
    s.engine.Frame(10.0);
    EXPECT_EQ(s.world.StepCount(), 10) << "a 10-second stall gives at most 5 steps";
    EXPECT_LT(ball.Position().y, y);
}

TEST(Physics2D, ABodyFallsUnderGravityScaledPerBody) {
    PhysicsScene s;
    s.world.SetGravity({0, -10.0f});
    GameObject& plain = s.Ball("plain", {0, 0});
    GameObject& light = s.Ball("light", {2, 0}, 0.9f, BodyDef{.gravityScale = 0.5f});
    GameObject& floating = s.Ball("floating", {4, 0}, 0.9f, BodyDef{.gravityScale = 0.0f});
    s.engine.Frame(0.1);  // 5 steps
    const float vPlain = plain.GetComponent<Rigidbody2D>()->Velocity().y;
    // Five steps of 0.02 at -10 give -1.0, and gravity scale 0.5 gives half of that. The balls
    // stand 2 apart so that none touches another.
    EXPECT_NEAR(vPlain, -1.0f, 1e-4f);
    EXPECT_NEAR(light.GetComponent<Rigidbody2D>()->Velocity().y, -0.5f, 1e-4f);
    EXPECT_EQ(floating.Position().y, 0.0f);
    EXPECT_LT(plain.Position().y, light.Position().y);
}

TEST(Physics2D, ImpulseAndForceChangeVelocityByMass) {
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& o = s.Ball("ball", {0, 0}, 0.9f, BodyDef{.mass = 2.0f});
    Rigidbody2D& rb = *o.GetComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(rb.Mass(), 2.0f);
    rb.AddImpulse({1.0f, 3.0f});
    EXPECT_NEAR(rb.Velocity().x, 0.5f, 1e-6f);
    EXPECT_NEAR(rb.Velocity().y, 1.5f, 1e-6f);

    rb.SetVelocity({});
    rb.AddForce({0, 4.0f});  // one step: 4 × 0.02 ÷ 2
    // The frame holds five steps. A force kept on instead of cleared after the first would end at
    // 5 × 0.04 = 0.2.
    s.engine.Frame(0.1);
    EXPECT_NEAR(rb.Velocity().y, 0.04f, 1e-6f) << "the force acts for one step only";
}

TEST(Physics2D, LinearDragSlowsABody) {
    PhysicsScene s;
    s.world.SetGravity({});
    GameObject& dragged = s.Ball("dragged", {0, 0}, 0.9f, BodyDef{.linearDrag = 2.0f});
    GameObject& free = s.Ball("free", {0, 3}, 0.9f);
    dragged.GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    free.GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    s.Frames(60);
    EXPECT_FLOAT_EQ(free.GetComponent<Rigidbody2D>()->Velocity().x, 5.0f);
    // Box2D divides the velocity by 1 + 0.02 × 2 = 1.04 each step, so after about 50 steps the 5
    // has shrunk to about 0.7.
    EXPECT_LT(dragged.GetComponent<Rigidbody2D>()->Velocity().x, 1.0f);
}

TEST(Physics2D, LayerTableDecidesWhatTouches) {
    constexpr int kBalls = 8;
    for (bool collide : {true, false}) {
        Log log;
        PhysicsScene s;
        s.world.SetGravity({});
        s.world.SetLayersCollide(kBalls, kBalls, collide);
        EXPECT_EQ(s.world.LayersCollide(kBalls, kBalls), collide);
        EXPECT_TRUE(s.world.LayersCollide(kBalls, 0));
        GameObject& a = s.Ball("a", {-1, 0});
        GameObject& b = s.Ball("b", {1, 0});
        a.layer = kBalls;
        b.layer = kBalls;
        a.AddComponent<ContactLog>(log);
        a.GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
        b.GetComponent<Rigidbody2D>()->SetVelocity({-3, 0});
        s.Frames(40);
        EXPECT_EQ(log.Count(Got::Enter, "b"), collide ? 1 : 0) << "collide " << collide;
        // The balls meet after about 0.28 seconds. Passing through, each travels about 2 units in
        // the 40 frames and they end with their places swapped; bouncing, a stays on the left.
        EXPECT_EQ(a.Position().x < b.Position().x, collide) << "they bounce apart or pass through";
    }
}

TEST(Physics2D, ChangingTheLayerTableStopsContactsAlreadyTouching) {
    Log log;
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0.3f}, 0.0f);
    ball.layer = 3;
    ball.AddComponent<ContactLog>(log);
    s.StaticBox("box", {0, 0}, {2, 0.2f});
    s.Frames(30);
    ASSERT_GT(log.Count(Got::Stay, "box"), 0);
    // Box2D asks its filter when a contact is made or marked for filtering again, not at each
    // step, so the new table has to reach the contact the resting ball already has. The box was
    // given no layer and counts as 0.
    s.world.SetLayersCollide(3, 0, false);
    s.Frames(30);
    EXPECT_LT(ball.Position().y, -1.0f) << "the ball drops through the box";
}

// Box2D spreads a NaN to every body it touches, so every way of handing one in is refused.
struct NonFiniteCase {
    const char* name;
    void (*hand)(GameObject& ball);
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class NonFiniteValue : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteValue, IsRefusedCountedAndLeavesTheBodyAsItWas) {
    PhysicsScene s;
    // A refusal asserts in debug builds, which would end the test before it could look at the
    // counter.
    s.world.SetAssertOnRefusal(false);
    s.world.SetGravity({});
    GameObject& ball = s.Ball("ball", {1, 2});
    Rigidbody2D& rb = *ball.GetComponent<Rigidbody2D>();
    rb.SetVelocity({3, 4});
    s.Frames(2);
    const Vec2 velocity = rb.Velocity();
    const Vec2 position = rb.Position();

    GetParam().hand(ball);
    EXPECT_EQ(s.world.Gravity(), Vec2{});
    EXPECT_EQ(rb.Velocity(), velocity);
    // The count is read after a step because a bad position or scale is set on the object, not on
    // the body. It must be exactly 1, so a refused value may not be counted again by the step.
    s.engine.Frame(0.02);  // one step
    EXPECT_EQ(s.world.NonFiniteRefusals(), 1);
    EXPECT_EQ(rb.Velocity(), velocity);
    EXPECT_NEAR(rb.Position().x, position.x + velocity.x * 0.02f, 1e-5f);
    EXPECT_NEAR(rb.Position().y, position.y + velocity.y * 0.02f, 1e-5f);
    EXPECT_TRUE(ball.Position().IsFinite()) << "the object is put back where its body is";
}

TEST(Physics2D, NonFiniteValueFailsAnAssertionInDebugBuilds) {
    // The threadsafe style runs the test program anew for the dying child instead of carrying on
    // from a fork. In builds with NDEBUG, EXPECT_DEBUG_DEATH just runs the statement and expects
    // no death.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PhysicsScene s;
    GameObject& ball = s.Ball("ball", {0, 0});
    EXPECT_DEBUG_DEATH(ball.GetComponent<Rigidbody2D>()->SetVelocity({kNaN, 0}),
                       "non-finite velocity refused by Rigidbody2D::SetVelocity");
}

TEST(Physics2D, ABodyThatAStepLeavesNonFiniteIsPutBackAtRestAndCounted) {
    // Only Box2D itself, reached past this layer, can make one; a neighbour must not catch it.
    PhysicsScene s;
    s.world.SetAssertOnRefusal(false);
    s.world.SetGravity({});
    GameObject& ball = s.Ball("ball", {1, 2});
    GameObject& neighbour = s.Ball("neighbour", {1, 3.5f});
    s.Frames(2);
    // The ball is picked out of Box2D's own list by its height of 2. The neighbour at 3.5 lies
    // straight in the line of the infinite velocity.
    for (b2Body* b = s.world.Box2DWorld().GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (std::abs(b->GetPosition().y - 2.0f) < 0.01f) b->SetLinearVelocity(b2Vec2(0.0f, kInf));
    }
    s.engine.Frame(0.02);
    EXPECT_EQ(s.world.NonFiniteBodies(), 1);
    // The body returns to where it was before the bad step, here its start since nothing had moved
    // it. Its velocity is cleared too, or the next step would spoil it again.
    EXPECT_EQ(ball.Position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(ball.GetComponent<Rigidbody2D>()->Velocity(), Vec2{});
    s.Frames(5);
    EXPECT_EQ(s.world.NonFiniteBodies(), 1) << "it stays good afterwards";
    EXPECT_TRUE(neighbour.Position().IsFinite());
    EXPECT_EQ(ball.Position(), (Vec3{1, 2, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics2D, NonFiniteValue,
    ::testing::Values(
        NonFiniteCase{"Velocity",
                      [](GameObject& b) {
                          b.GetComponent<Rigidbody2D>()->SetVelocity({kNaN, 0});
                      }},
        NonFiniteCase{"Impulse",
                      [](GameObject& b) {
                          b.GetComponent<Rigidbody2D>()->AddImpulse({0, kInf});
                      }},
        NonFiniteCase{"Force",
                      [](GameObject& b) {
                          b.GetComponent<Rigidbody2D>()->AddForce({kNaN, kNaN});
                      }},
        NonFiniteCase{"Position",
                      [](GameObject& b) {
                          b.SetPosition(Vec3{kNaN, 0, 0});
                      }},
        NonFiniteCase{"Scale",
                      [](GameObject& b) {
                          b.SetLocalScale(Vec3{kInf, 1, 1});
                      }},
        NonFiniteCase{"Gravity",
                      [](GameObject& b) {
                          b.GetScene().GetSystem<PhysicsWorld>().SetGravity({0, kNaN});
                      }},
        NonFiniteCase{"Radius", [](GameObject& b) { b.GetComponent<CircleCollider2D>()->SetRadius(kNaN); }}),
    [](const auto& param) { return std::string(param.param.name); });

/// The proxy numbers of a world's fixtures, then its contacts in order (which fixtures, which
/// first), after the same run of bodies made, destroyed and stepped in `world`.
std::vector<long> ProxiesAndContacts(b2World& world, unsigned seed) {
    // The bodies made here have no game objects behind them, so a listener or filter already set
    // on the world must not be called for them. It also gives both worlds the same rule for what
    // may touch.
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
    std::mt19937 rng(seed);
    std::vector<b2Body*> bodies;
    std::map<const b2Fixture*, long> made;
    for (int round = 0; round < 400; ++round) {
        // With no bodies the condition ends before drawing a number, which also keeps the
        // remainder by bodies.size() below from dividing by zero.
        if (!bodies.empty() && rng() % 3 == 0) {
            const std::size_t k = rng() % bodies.size();
            world.DestroyBody(bodies[k]);
            bodies.erase(bodies.begin() + static_cast<long>(k));
        } else {
            b2BodyDef def;
            def.type = rng() % 2 != 0 ? b2_dynamicBody : b2_staticBody;
            def.position.Set(static_cast<float>(rng() % 1000) / 10.0f,
                             static_cast<float>(rng() % 1000) / 10.0f);
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.5f + static_cast<float>(rng() % 10) / 10.0f, 0.5f);
            const long n = static_cast<long>(made.size());
            made[b->CreateFixture(&box, 1.0f)] = n;
            bodies.push_back(b);
        }
        if (round % 20 == 0) world.Step(1.0f / 60.0f, 8, 3);
    }
    struct Query {
        const b2BroadPhase* broadPhase;
        std::map<const b2Fixture*, long>* made;
        std::vector<long> found;
        // The broad phase calls this for each proxy it finds, and returning true keeps the query
        // going. Fixture 12 with proxy 34 is stored as 120034.
        bool QueryCallback(int id) {
            const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(id));
            found.push_back((*made)[proxy->fixture] * 10000 + id);
            return true;
        }
    } query{&world.GetContactManager().m_broadPhase, &made, {}};
    b2AABB all;
    all.lowerBound.Set(-1e6f, -1e6f);
    all.upperBound.Set(1e6f, 1e6f);
    world.GetContactManager().m_broadPhase.Query(&query, all);
    std::vector<long> out = query.found;
    // Query order depends on the shape of the tree, so the proxies are sorted. The contacts added
    // after them are not: their order is part of what is compared.
    std::sort(out.begin(), out.end());
    for (b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext())
        out.push_back(made[c->GetFixtureA()] * 10000 + made[c->GetFixtureB()]);
    return out;
}

TEST(Physics2D, AWorldGrownAheadNumbersItsProxiesAndMakesItsContactsAsAFreshOne) {
    for (unsigned seed : {1u, 2u, 3u}) {
        PhysicsScene s;
        b2World fresh(b2Vec2(0.0f, -10.0f));
        const std::vector<long> expected = ProxiesAndContacts(fresh, seed);
        // Guards against two nearly empty lists passing as equal.
        ASSERT_GT(expected.size(), 100u);
        // Box2D uses proxy numbers to decide which fixture of a pair comes first, so a different
        // numbering could change how contacts are solved.
        EXPECT_EQ(ProxiesAndContacts(s.world.Box2DWorld(), seed), expected) << seed;
    }
}
}  // namespace

// The program's own Box2D timer stands in for the library's: stepping a busy world reads no
// clock, so every figure of Box2D's profile stays 0.
TEST(Physics2D, BoxTwoDsProfileTimerReadsNoClock) {
    b2World world({0.0f, -10.0f});
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2CircleShape circle;
    circle.m_radius = 0.15f;
    for (int i = 0; i < 200; ++i) {
        // Lays out 20 columns and 10 rows: i = 45 gives column 5 and row 2, at (2.0, 0.8).
        def.position = {static_cast<float>(i % 20) * 0.4f, static_cast<float>(i / 20) * 0.4f};
        world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
    }
    for (int i = 0; i < 50; ++i) world.Step(0.02f, 8, 3);
    // These are the figures of the last step. They are compared with exactly 0, since a timer that
    // read a clock could leave small fractions of a millisecond.
    const b2Profile& p = world.GetProfile();
    EXPECT_EQ(p.step, 0.0f);
    EXPECT_EQ(p.solve, 0.0f);
    EXPECT_EQ(p.solveInit, 0.0f);
    EXPECT_EQ(p.collide, 0.0f);
    EXPECT_EQ(b2Timer().GetMilliseconds(), 0.0f);
}
