/*
 * Exercises a ball in a small engine scene and reads back its velocity, damage, scale, colour and
 * sounds. Some tests call the contact handler with a hand-built collision, so no physics step
 * blurs the result; others let the engine produce the bounce or the rest. A frame is run before a
 * test sets velocity or damage, because releasing a ball resets its damage and size and, from
 * level two, pushes it. Contacts that charge the box show up in the level controller's remaining
 * target, which the field shares with the ball and the box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FieldScene.h"
#include "platform/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Ball.h"
#include "playfield/Box.h"
#include "playfield/Tags.h"

namespace {
/// A ball (radius 0.15, no gravity) and what it strikes.
struct BallField : FieldScene {
    // Level 1 is the default because a ball released there gets no push and stays where the test
    // puts it.
    explicit BallField(int level = 1, int target = 50) : FieldScene(level, target) {}

    // The ball component goes on last, when the tag, rigidbody and collider are already in place.
    // With no gravity and full bounciness, a speed changes only through a contact or the ball's
    // own code.
    GameObject& MakeBall(const char* tag = Tags::kBall, Vec3 position = {0, 0, 0}, float gravityScale = 0.0f,
                         float bounciness = 1.0f) {
        GameObject& o = Body("Ball", tag, position, 0.15f, gravityScale, bounciness);
        o.AddComponent<Ball>();
        return o;
    }
    static Ball& Of(GameObject& o) { return *o.GetComponent<Ball>(); }
    static Rigidbody2D& Rb(GameObject& o) { return *o.GetComponent<Rigidbody2D>(); }
};

struct AimCase {
    const char* struck;
    float offset;    // ball x minus struck object x, in struck widths
    float vyBefore;  // the vertical velocity the bounce gave the ball
    // The direction is (offset, 1), or (offset, -1) after a downward bounce, scaled to the speed
    // the struck object gives. For the paddle at 0.75 the length is 1.25, so 8 / 1.25 * (0.75, 1)
    // = (4.8, 6.4).
    Vec2 expected;
};

class BallAim : public ::testing::TestWithParam<AimCase> {};
}  // namespace

// The velocity after a paddle, helper paddle, bridge or box contact depends only on where across
// the struck object the ball is and on whether the bounce sent it up or down.
TEST_P(BallAim, LeavesAtTheSpeedOfWhatItStruckAimedByWhereItStruck) {
    const AimCase c = GetParam();
    BallField field;
    const float width = 2.0f;
    // The struck object sits away from the origin, so an aim taken from the ball's world x instead
    // of its place across the object would fail.
    GameObject& struck = field.Block("Struck", c.struck, {width, 0.3f}, {1.0f, -2.0f, 0});
    // The ball charges a box on contact, so that case needs the component. The std::string makes
    // this a comparison of text, not of pointers.
    if (std::string(c.struck) == Tags::kBox) struck.AddComponent<Box>();
    GameObject& ball = field.MakeBall(Tags::kBall, {1.0f + c.offset * width, -1.7f, 0});
    field.Frames(1);
    // Set after the frame so that this is the velocity the handler sees. The sideways 1 must leave
    // no trace: at offset 0 the expected x is 0.
    BallField::Rb(ball).SetVelocity({1.0f, c.vyBefore});

    BallField::Of(ball).OnCollisionEnter2D(FieldScene::ContactWith(struck));

    const Vec2 v = BallField::Rb(ball).Velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
}

// The helper paddle case has a vertical velocity of 0, which counts as upward. The box sends balls
// off at 6.5 instead of 8, down or up according to the bounce: 6.5 / 1.25 * (0.75, -1) = (3.9,
// -5.2).
INSTANTIATE_TEST_SUITE_P(
    Contacts, BallAim,
    ::testing::Values(
        AimCase{Tags::kPaddle, 0.0f, 3.0f, {0.0f, 8.0f}}, AimCase{Tags::kPaddle, 0.75f, 3.0f, {4.8f, 6.4f}},
        AimCase{Tags::kHelperPaddle, -0.75f, 0.0f, {-4.8f, 6.4f}},
        AimCase{Tags::kBridge, 0.5f, 1.0f, {8.0f / std::sqrt(1.25f) * 0.5f, 8.0f / std::sqrt(1.25f)}},
        AimCase{Tags::kBox, 0.75f, -2.0f, {3.9f, -5.2f}}, AimCase{Tags::kBox, 0.0f, 2.0f, {0.0f, 6.5f}}));

TEST(Ball, DroppedOnThePaddleCentreLeavesStraightUpAtEight) {
    BallField field;
    field.Block("Paddle", Tags::kPaddle, {1.5f, 0.2f}, {0, -3, 0});
    GameObject& ball = field.MakeBall(Tags::kBall, {0, -1, 0});
    field.Frames(1);
    BallField::Rb(ball).SetVelocity({0.0f, -5.0f});
    // The ball's underside starts 1.75 above the paddle's top, so at speed 5 it lands after 0.35 s
    // and has time left to fly up. Leaving at 8 shows the re-aim, since a plain bounce would
    // return 5.
    field.Run(0.5);
    const Vec2 v = BallField::Rb(ball).Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y, 8.0f, 1e-3f);
}

TEST(Ball, WallBounceKeepsTheEnginesVelocity) {
    BallField field;
    field.Block("Wall", Tags::kBoundary, {0.2f, 10.0f}, {2, 0, 0});
    GameObject& ball = field.MakeBall();
    field.Frames(1);
    BallField::Rb(ball).SetVelocity({5.0f, 1.0f});
    TraceRecorder sounds{"sfx"};
    // The gap to the wall's face is 1.9 - 0.15 = 1.75, crossed in 0.35 s. The recorder is already
    // listening, so an empty list means the bounce asked for no sound.
    field.Run(0.6);
    EXPECT_TRUE(sounds.lines.empty());
    const Vec2 v = BallField::Rb(ball).Velocity();
    EXPECT_NEAR(v.x, -5.0f, 0.05f);
    EXPECT_NEAR(v.y, 1.0f, 0.05f);
}

TEST(Ball, StrikingTheBoxChargesItWithTheCurrentDamage) {
    BallField field(1, 50);
    GameObject& box = field.Block("Box", Tags::kBox, {1.5f, 1.5f}, {0, 2, 0});
    box.AddComponent<Box>();
    GameObject& ball = field.MakeBall();
    field.Frames(1);
    // Green sets the damage to 5, which is why the target falls from 50 to 45.
    BallField::Of(ball).BecomeGreen();
    BallField::Rb(ball).SetVelocity({0.0f, 5.0f});
    // The box's underside is 1.1 away and is reached after 0.22 s. Nothing lies below to send the
    // ball back, so it charges the box once.
    field.Run(0.5);
    EXPECT_EQ(field.flow->levelTarget, 45);
    EXPECT_NEAR(BallField::Rb(ball).Velocity().Length(), 6.5f, 1e-3f);
    EXPECT_LT(BallField::Rb(ball).Velocity().y, 0.0f);  // bounced down off the underside
}

TEST(Ball, BoostBallGrowsOnThePaddleAndShrinksOnTheBox) {
    BallField field(1, 100);
    GameObject& paddle = field.Block("Paddle", Tags::kPaddle, {1.5f, 0.2f}, {0, -3, 0});
    GameObject& box = field.Block("Box", Tags::kBox, {1.5f, 1.5f}, {0, 2, 0});
    box.AddComponent<Box>();
    GameObject& ball = field.MakeBall(Tags::kBoostBall);
    field.Frames(1);
    Ball& b = BallField::Of(ball);

    struct Step {
        GameObject* struck;
        int dmg;
        Vec3 scale;
    };
    // The steps run on one ball and build on each other, so their order matters. The fourth
    // repeats the third to show that the caps hold.
    const Step steps[] = {
        {&paddle, 11, {1.4f, 1.4f, 1.4f}}, {&paddle, 21, {1.5f, 1.5f, 1.0f}},
        {&paddle, 30, {1.5f, 1.5f, 1.0f}}, {&paddle, 30, {1.5f, 1.5f, 1.0f}},
        {&box, 25, {1.2f, 1.2f, 0.8f}},
    };
    for (const Step& s : steps) {
        b.OnCollisionEnter2D(FieldScene::ContactWith(*s.struck));
        EXPECT_EQ(b.dmg, s.dmg);
        EXPECT_NEAR(ball.LocalScale().x, s.scale.x, 1e-5f);
        EXPECT_NEAR(ball.LocalScale().y, s.scale.y, 1e-5f);
        EXPECT_NEAR(ball.LocalScale().z, s.scale.z, 1e-5f);
    }
    // The box took the damage the ball had when it struck, before the box step lowered it.
    EXPECT_EQ(field.flow->levelTarget, 70);
}

// The box lowers a boost ball's damage by 5 but leaves it at 5 or more: 12 gives 7, 7 would give 2
// and becomes 5, and even 3 is raised to 5.
TEST(Ball, BoostBallOnTheBoxSettlesAtFiveDamage) {
    for (const auto& [before, after] : {std::pair{7, 5}, std::pair{3, 5}, std::pair{12, 7}}) {
        BallField field(1, 100);
        GameObject& box = field.Block("Box", Tags::kBox, {1.5f, 1.5f}, {0, 2, 0});
        box.AddComponent<Box>();
        GameObject& ball = field.MakeBall(Tags::kBoostBall);
        field.Frames(1);
        // Written after the first frame, because releasing a ball sets its damage back to the base
        // value.
        BallField::Of(ball).dmg = before;
        BallField::Of(ball).OnCollisionEnter2D(FieldScene::ContactWith(box));
        EXPECT_EQ(BallField::Of(ball).dmg, after) << "from " << before;
    }
}

TEST(Ball, BombBallBlowsUpOnTheBoxButBouncesOffThePaddle) {
    BallField field(3, 20);
    GameObject& paddle = field.Block("Paddle", Tags::kPaddle, {1.5f, 0.2f}, {0, -3, 0});
    GameObject& box = field.Block("Box", Tags::kBox, {1.5f, 1.5f}, {0, 2, 0});
    box.AddComponent<Box>();
    GameObject& bomb = field.MakeBall(Tags::kBomb);
    GameObject& other = field.MakeBall(Tags::kBall, {2, 0, 0});
    // The second ball shows that the explosion takes just the bomb out of the list.
    field.flow->levelBalls = {&bomb, &other};
    field.Frames(1);
    Ball& b = BallField::Of(bomb);
    b.dmg = 4;
    TraceRecorder sounds{"sfx"};

    BallField::Rb(bomb).SetVelocity({0.0f, 1.0f});
    b.OnCollisionEnter2D(FieldScene::ContactWith(paddle));
    EXPECT_TRUE(bomb.ActiveSelf());
    EXPECT_NEAR(BallField::Rb(bomb).Velocity().Length(), 8.0f, 1e-4f);

    b.OnCollisionEnter2D(FieldScene::ContactWith(box));
    // The bomb still charges its damage before it goes: 20 - 4 = 16.
    EXPECT_EQ(field.flow->levelTarget, 16);
    EXPECT_FALSE(bomb.ActiveSelf());
    EXPECT_EQ(field.flow->levelBalls, std::vector<GameObject*>{&other});
    // The recorder covers both contacts, so this single line also shows that the bomb's paddle
    // contact requested no sound.
    EXPECT_EQ(sounds.lines, std::vector<std::string>{"sfx clip=\"Bomb\" played=false"});
}

TEST(Ball, AnyContactButAWallPlaysTheHitSound) {
    BallField field;
    GameObject& ball = field.MakeBall();
    GameObject& brick = field.Block("Brick", Tags::kBrick, {1.0f, 0.3f}, {0, 1, 0});
    GameObject& other = field.MakeBall(Tags::kBall, {2, 0, 0});
    field.Frames(1);
    TraceRecorder sounds{"sfx"};
    // The brick here has no Brick component and the other ball's handler is not called, so both
    // sounds come from the ball under test.
    BallField::Of(ball).OnCollisionEnter2D(FieldScene::ContactWith(brick));
    BallField::Of(ball).OnCollisionEnter2D(FieldScene::ContactWith(other));
    EXPECT_EQ(sounds.lines, std::vector<std::string>(2, "sfx clip=\"success_hit\" played=false"));
}

// The ball is laid on the block before the block counts as the box, so the re-aim of a new
// contact does not throw it off and only the resting contact is measured.
namespace {
// Members are built in order, block first and then ball, after the base scene exists. The empty
// tag keeps the block an ordinary surface until a test renames it.
struct RestField : BallField {
    GameObject& block = Block("Crate", "", {2.0f, 0.5f}, {0, -2, 0});
    // The centre starts at rest height: -2 + 0.25 (half the block) + 0.15 (the radius) = -1.6.
    // Zero bounciness keeps it from hopping, which would break up the contact.
    GameObject& ball = MakeBall(Tags::kBall, {0, -1.6f, 0}, 1.0f, 0.0f);

    RestField() {
        PhysicsWorld& world = scene.GetSystem<PhysicsWorld>();
        // The base field switches gravity off, and without it nothing would press the ball onto
        // the block.
        world.SetGravity({0.0f, -9.81f});
        Run(1.0);  // settled on the block
    }
    /// Runs frames until `n` more physics steps have been taken.
    void RunSteps(int n) {
        PhysicsWorld& world = scene.GetSystem<PhysicsWorld>();
        const long long end = world.StepCount() + n;
        while (world.StepCount() < end) engine.Frame(kFrame);
    }
    /// Physics steps until the ball is shot up, counting from now; -1 when not within `limit`.
    int StepsUntilReleased(int limit) {
        PhysicsWorld& world = scene.GetSystem<PhysicsWorld>();
        const long long start = world.StepCount();
        // A frame is 1/60 s and a physics step 0.02 s, so frames outnumber steps by 6 to 5. Twice
        // the limit is ample: 40 gives 80 frames, or about 66 steps.
        for (int i = 0; i < limit * 2; ++i) {
            engine.Frame(kFrame);
            // 5 lies between the near-zero speed of a resting ball and the release speed of 6.
            // Returning at once matters, since gravity takes about 0.2 off the speed in each
            // further step.
            if (Rb(ball).Velocity().y > 5.0f) return static_cast<int>(world.StepCount() - start);
        }
        return -1;
    }
};
}  // namespace

TEST(Ball, RestingOnTheBoxIsShotStraightUpAfterThreeTenthsOfASecond) {
    RestField field;
    // The ball is already lying there, so no new contact begins. The block has no Box component;
    // its tag alone makes the resting rule apply.
    field.block.tag = Tags::kBox;
    const int steps = field.StepsUntilReleased(40);
    // 15 steps of 0.02 s make 0.3 s; the release needs more than that.
    EXPECT_GE(steps, 15);
    EXPECT_LE(steps, 16);
    EXPECT_NEAR(BallField::Rb(field.ball).Velocity().x, 0.0f, 1e-5f);
    // 6 and not 6.5 tells this release apart from the re-aim after a strike on the box.
    EXPECT_NEAR(BallField::Rb(field.ball).Velocity().y, 6.0f, 1e-5f);
}

TEST(Ball, SeparateShortRestsOnTheBoxAddUp) {
    RestField field;
    field.block.tag = Tags::kBox;
    field.RunSteps(10);  // 0.2 s
    // Stops the test if the ball was already shot up, as the second half would then measure
    // nothing useful.
    ASSERT_LT(BallField::Rb(field.ball).Velocity().y, 1.0f);

    // Lifted off and laid down again: a new contact.
    field.block.tag = "";
    // From 0.6 above its rest height the ball lands after about 0.35 s, so the following second is
    // enough to settle. The tag is cleared first so that this landing is not a strike on the box.
    field.ball.SetPosition({0, -1.0f, 0});
    BallField::Rb(field.ball).SetVelocity({0, 0});
    field.Run(1.0);
    field.block.tag = Tags::kBox;
    const int steps = field.StepsUntilReleased(40);
    // The first rest used 0.2 s of the 0.3 s, which leaves 0.1 s or 5 steps. A timer restarted by
    // the new contact would need 15.
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 6);
}

TEST(Ball, ReleasedBallIsPushedUpwardFromLevelTwoOnly) {
    for (const int level : {1, 2, 7}) {
        BallField field(level);
        GameObject& ball = field.MakeBall();
        field.Frames(1);
        // The first pass reads the push of the initial release, the second that of a release from
        // the pool. No frame runs after the ball is switched on again, so that push has to come
        // from the enabling itself.
        for (int release = 0; release < 2; ++release) {
            const Vec2 v = BallField::Rb(ball).Velocity();
            if (level == 1) {
                EXPECT_EQ(v, (Vec2{0.0f, 0.0f}));
            } else {
                // Mass 1: the impulse is the change of velocity.
                EXPECT_LE(std::abs(v.x), 0.355f + 1e-5f) << "level " << level;
                EXPECT_GE(v.y, 0.3f - 1e-5f) << "level " << level;
                EXPECT_LE(v.y, 0.8f + 1e-5f) << "level " << level;
            }
            // Back to the pool and released again, as the level flow does.
            ball.SetActive(false);
            // Cleared so that the next reading holds one impulse; otherwise the old push would be
            // added and could exceed the upper bound.
            BallField::Rb(ball).SetVelocity({0, 0});
            ball.SetActive(true);
        }
    }
}

TEST(Ball, PowerUpLooksAndResetFollowTheTable) {
    BallField field(3);
    GameObject& ball = field.MakeBall();
    auto* sprite = ball.AddComponent<SpriteRenderer>();
    Ball& b = BallField::Of(ball);
    b.rend = sprite;
    // The first colour is for the enlarged ball, the second for the shrunken one.
    b.sizeBallColor = {Color{1, 0, 1, 1}, Color{0, 1, 1, 1}};
    field.Frames(1);
    // At level 3 the release has given the ball a push, so this velocity is not zero and the later
    // comparison means something.
    const Vec2 v = BallField::Rb(ball).Velocity();

    b.BecomeYellow();
    EXPECT_EQ(sprite->color, Color::Rgb8(255, 235, 4));
    EXPECT_EQ(b.dmg, 3);
    b.BecomeGreen();
    EXPECT_EQ(sprite->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(b.dmg, 5);
    b.IncreaseSize();
    EXPECT_EQ(sprite->color, (Color{1, 0, 1, 1}));
    EXPECT_EQ(b.dmg, 4);
    EXPECT_FLOAT_EQ(ball.LocalScale().x, 1.25f);
    b.DecreaseSize();
    EXPECT_EQ(sprite->color, (Color{0, 1, 1, 1}));
    EXPECT_EQ(b.dmg, 1);
    // Shrinking multiplies the current scale, not the start scale: 1.25 * 0.65 = 0.8125.
    EXPECT_FLOAT_EQ(ball.LocalScale().x, 1.25f * 0.65f);
    b.BecomeGreen();  // back to the start scale
    EXPECT_FLOAT_EQ(ball.LocalScale().x, 1.0f);
    EXPECT_EQ(BallField::Rb(ball).Velocity(), v);  // the looks leave the motion alone

    // Damage is the base value that a reset copies into dmg. At 2 it differs from the 4 that
    // growing sets, so the reset can be seen.
    b.Damage = 2;
    b.IncreaseSize();
    // Unlike a release from the pool, this also turns the colour back to white.
    b.ResetBall();
    EXPECT_EQ(sprite->color, Color::White());
    EXPECT_EQ(b.dmg, 2);
    EXPECT_EQ(ball.LocalScale(), b.StartScale());

    // Released again from the pool, a ball keeps its colour but not its size or damage.
    b.BecomeYellow();
    b.IncreaseSize();
    ball.SetActive(false);
    ball.SetActive(true);
    EXPECT_EQ(sprite->color, (Color{1, 0, 1, 1}));
    EXPECT_EQ(b.dmg, 2);
    EXPECT_EQ(ball.LocalScale(), b.StartScale());
}
