/*
 * Checks what a strike on a brick removes, depending on the striker's tag. Balls, boost balls and
 * bullets take out the brick, a bomb takes its whole group and itself, and a power-up changes
 * nothing. The table-driven test calls the handler directly; the last test lets a real bounce do
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FieldScene.h"
#include "playfield/Brick.h"
#include "playfield/Tags.h"

namespace {
// What should be gone after the strike. The brick counts as out when it is hidden by its group, so
// a bomb sets both of the first two flags.
struct BrickStrike {
    const char* tag;
    bool brickOut;
    bool groupOut;
    bool strikerOut;
};

class BrickTest : public ::testing::TestWithParam<BrickStrike> {};
}  // namespace

TEST_P(BrickTest, StrikerDecidesWhatLeaves) {
    const BrickStrike strike = GetParam();
    FieldScene field(3);
    GameObject& group = field.scene.CreateObject("Bricks");
    GameObject& brick = field.Block("Brick", Tags::kBrick, {0.5f, 0.2f}, {0, 1, 0}, &group);
    GameObject& neighbour = field.Block("Brick2", Tags::kBrick, {0.5f, 0.2f}, {1, 1, 0}, &group);
    brick.AddComponent<Brick>();
    GameObject& striker = field.Body("Striker", strike.tag, {0, 0, 0});
    GameObject& other = field.Body("OtherBall", Tags::kBall, {2, 0, 0});
    // The striker is listed whatever its tag, so the test can see whether the brick removes it.
    field.flow->levelBalls = {&striker, &other};
    field.Frames(1);

    brick.GetComponent<Brick>()->OnCollisionEnter2D(FieldScene::ContactWith(striker));

    // Read through the hierarchy, because a bomb may switch off just the parent.
    EXPECT_EQ(!brick.ActiveInHierarchy(), strike.brickOut);
    EXPECT_EQ(!group.ActiveSelf(), strike.groupOut);
    EXPECT_EQ(!striker.ActiveSelf(), strike.strikerOut);
    // The sibling's own flag stays on even when the group hides it.
    EXPECT_EQ(neighbour.ActiveSelf(), true);  // only the group goes, never a sibling alone
    const auto& balls = field.flow->levelBalls;
    EXPECT_EQ(std::find(balls.begin(), balls.end(), &striker) == balls.end(), strike.strikerOut);
}

INSTANTIATE_TEST_SUITE_P(Strikers, BrickTest,
                         ::testing::Values(BrickStrike{Tags::kBall, true, false, false},
                                           BrickStrike{Tags::kBoostBall, true, false, false},
                                           BrickStrike{Tags::kBullet, true, false, false},
                                           BrickStrike{Tags::kBomb, true, true, true},
                                           BrickStrike{"PowerUp", false, false, false}));

TEST(Brick, BallBouncingOffItKnocksItOut) {
    FieldScene field;
    GameObject& brick = field.Block("Brick", Tags::kBrick, {1.0f, 0.3f}, {0, 1, 0});
    brick.AddComponent<Brick>();
    GameObject& ball = field.Body("Ball", Tags::kBall, {0, 0, 0});
    ball.GetComponent<Rigidbody2D>()->SetVelocity({0, 5});
    // The gap of 0.7 is crossed in 0.14 s. This brick has no parent group, and the body has no
    // Ball component, so the downward speed afterwards is the engine's own bounce.
    field.Run(0.5);
    EXPECT_FALSE(brick.ActiveSelf());
    EXPECT_LT(ball.GetComponent<Rigidbody2D>()->Velocity().y, 0.0f);
}
