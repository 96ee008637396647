/*
 * Checks how the box counts down a level and what it shows while doing so. A hit lowers the target
 * held by the level controller, updates the count and damage labels and, on reaching zero, raises
 * the level-complete event. The contact handler is separate: a missile charges the box there,
 * whereas balls and bullets just tilt the rotator and have to call the hit themselves. Switching
 * the box off and on is what starts the next level, so the order of those steps matters. Most
 * tests call the methods directly; the label test runs frames because the clearing is timed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldScene.h"
#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/render/TextMesh.h"
#include "playfield/Box.h"
#include "playfield/Brick.h"
#include "playfield/Tags.h"

namespace {
// Counts level-complete events for as long as it lives. The event manager is shared between tests
// and holds a pointer to this object, so the destructor has to unsubscribe or a later event would
// call into a dead counter.
struct CompletionCounter {
    int raised = 0;
    void OnComplete() { ++raised; }
    CompletionCounter() {
        EventManager::GetInstance()->OnLevelComplete.Add(this, &CompletionCounter::OnComplete);
    }
    ~CompletionCounter() {
        EventManager::GetInstance()->OnLevelComplete.Remove(this, &CompletionCounter::OnComplete);
    }
    // A copy would never have subscribed, yet its destructor would still try to unsubscribe.
    CompletionCounter(const CompletionCounter&) = delete;
    CompletionCounter& operator=(const CompletionCounter&) = delete;
};

/// The box with its count and damage labels, its rotator and two brick groups of two.
struct BoxField : FieldScene {
    GameObject* box = nullptr;
    Box* component = nullptr;
    TextMesh* count = nullptr;
    TextMesh* damage = nullptr;
    Animator* pop = nullptr;
    GameObject* rotator = nullptr;
    std::vector<GameObject*> groups;
    // A flat list across both groups: 0 and 1 belong to groups[0], 2 and 3 to groups[1].
    std::vector<GameObject*> bricks;
    // Belongs to the field, so a test that builds a new field per case counts from zero each time.
    CompletionCounter completions;

    BoxField(int level, int target) : FieldScene(level, target) {
        // Keeps the build open until the constructor ends. The count label is assigned after the
        // Box is added, yet it shows the target without a frame being run, so the Box must be
        // enabled when this goes out of scope.
        SceneBuild build(scene);
        box = &Block("Box_0", Tags::kBox, {1.5f, 1.5f}, {0, 0, 0});
        rotator = &scene.CreateObject("Rotator", box);
        count = scene.CreateObject("Count", rotator).AddComponent<TextMesh>();
        GameObject& dmgPoint = scene.CreateObject("DmgPoint", box);
        damage = dmgPoint.AddComponent<TextMesh>();
        pop = dmgPoint.AddComponent<Animator>();
        // Declares the flag that a hit sets, so that a test can read it back.
        pop->AddBool(Box::kHitFlag);
        for (int g = 0; g < 2; ++g) {
            GameObject& group = scene.CreateObject("Bricks" + std::to_string(g), box);
            groups.push_back(&group);
            for (int i = 0; i < 2; ++i) {
                GameObject& brick =
                    Block("Brick", Tags::kBrick, {0.4f, 0.2f}, {i - 0.5f, 1.5f + g, 0}, &group);
                brick.AddComponent<Brick>();
                bricks.push_back(&brick);
            }
        }
        // Added once the brick groups exist as children; its labels and rotator are assigned right
        // after.
        component = box->AddComponent<Box>();
        component->countTxt = count;
        component->dmgPoint = damage;
        component->boxRotator = rotator;
    }

    // Creates a new striker and calls the handler by hand. The striker has no Ball or Bullet
    // component, so nothing charges the box and just the box's own reaction is seen.
    void StrikeBy(const char* tag, Vec3 at) {
        GameObject& striker = Body(std::string("Striker") + tag, tag, at);
        component->OnCollisionEnter2D(FieldScene::ContactWith(striker));
    }
    /// The level flow takes the box away and brings it back for the next level.
    void NextLevel(int level, int target) {
        // The numbers change while the box is off, because enabling it is what reads the level and
        // shows the count.
        box->SetActive(false);
        flow->level = level;
        flow->levelTarget = target;
        box->SetActive(true);
    }
};

}  // namespace

TEST(Box, ShowsTheCountWhenEnabled) {
    BoxField field(1, 7);
    EXPECT_EQ(field.count->GetText(), "7");
    field.NextLevel(2, -3);  // a count below zero is held at zero
    EXPECT_EQ(field.count->GetText(), "0");
    // The clamped value is written back to the level controller, not merely displayed.
    EXPECT_EQ(field.flow->levelTarget, 0);
}

TEST(Box, LastHitRaisesLevelCompleteOnceAndLaterHitsStillShow) {
    BoxField field(1, 2);
    // More than the 2 that are left: the damage label shows the full 3 while the count stops at 0.
    field.component->Hit(3);
    EXPECT_EQ(field.damage->GetText(), "-3");
    EXPECT_EQ(field.count->GetText(), "0");
    EXPECT_EQ(field.flow->levelTarget, 0);
    EXPECT_EQ(field.completions.raised, 1);
    EXPECT_FALSE(field.component->BoxExist());

    field.StrikeBy(Tags::kBall, {0.5f, -1.0f, 0});
    field.component->Hit(2);
    EXPECT_EQ(field.damage->GetText(), "-2");
    EXPECT_EQ(field.count->GetText(), "0");
    EXPECT_FLOAT_EQ(field.rotator->LocalRotation(), 20.0f);
    // The hit on an empty box still updated the label, and the strike still tilted the rotator,
    // but completion was not raised again.
    EXPECT_EQ(field.completions.raised, 1);

    // Enabled again for the next level, the box is armed again.
    field.NextLevel(2, 4);
    // Takes exactly the 4 that are left, so reaching zero is enough to complete the level.
    field.component->Hit(4);
    EXPECT_EQ(field.completions.raised, 2);
}

// 7 / 2 rounds down to 3 and leaves 4. With a count of 1 the missile takes nothing and the label
// reads "0" without a minus sign, so a missile alone cannot finish a level.
TEST(Box, MissileTakesHalfTheCountRoundedDown) {
    struct Case {
        int target;
        int left;
        const char* shown;
    };
    for (const Case c : {Case{10, 5, "-5"}, Case{7, 4, "-3"}, Case{1, 1, "0"}}) {
        BoxField field(3, c.target);
        GameObject& missile = field.Body("Missile", Tags::kMissile, {0, -1, 0});
        GameObject& ball = field.Body("Ball", Tags::kBall, {2, 0, 0});
        field.flow->levelBalls = {&ball};
        // Missiles are listed with the power-ups, and the strike has to remove this one from
        // there.
        field.flow->curLevelPowerUps = {&missile};
        TraceRecorder sounds{"sfx"};
        field.component->OnCollisionEnter2D(FieldScene::ContactWith(missile));
        EXPECT_EQ(sounds.lines, std::vector<std::string>{"sfx clip=\"Bomb\" played=false"});
        EXPECT_EQ(field.flow->levelTarget, c.left) << c.target;
        EXPECT_EQ(field.damage->GetText(), c.shown) << c.target;
        EXPECT_FALSE(missile.ActiveSelf());
        EXPECT_TRUE(field.flow->curLevelPowerUps.empty());
        EXPECT_EQ(field.completions.raised, 0);
        EXPECT_FLOAT_EQ(field.rotator->LocalRotation(), 0.0f);  // a missile does not tilt it
    }
}

TEST(Box, BallsAndBulletsTiltItByTwentyDegreesBySide) {
    struct Case {
        const char* tag;
        float x;
        float tilt;
    };
    // The side is not split at the centre: 0.1 still tilts by -20 while 0.3 tilts by +20. Boost
    // and bomb balls leave the rotator alone.
    for (const Case c : {Case{Tags::kBall, 0.5f, 20.0f}, Case{Tags::kBall, -2.0f, -20.0f},
                         Case{Tags::kBall, 0.1f, -20.0f}, Case{Tags::kBullet, 0.3f, 20.0f},
                         Case{Tags::kBoostBall, 0.5f, 0.0f}, Case{Tags::kBomb, 0.5f, 0.0f}}) {
        BoxField field(1, 50);
        // A start of 10 shows that the tilt is added to the current angle: 30 on one side, -10 on
        // the other.
        field.rotator->SetLocalRotation(10.0f);
        field.StrikeBy(c.tag, {c.x, -1.0f, 0});
        EXPECT_FLOAT_EQ(field.rotator->LocalRotation(), 10.0f + c.tilt) << c.tag << " at " << c.x;
        EXPECT_EQ(field.flow->levelTarget, 50) << "the striker charges the box itself";
    }
}

TEST(Box, EveryHitClearsTheDamageLabelTwoTenthsLater) {
    BoxField field(1, 50);
    field.Frames(1);
    field.component->Hit(1);
    EXPECT_TRUE(field.pop->GetBool(Box::kHitFlag));  // the label's hit animation plays
    field.Run(0.1);
    field.component->Hit(2);
    EXPECT_EQ(field.damage->GetText(), "-2");
    // 0.15 s after the first hit, so its clearing is not due yet.
    field.Run(0.05);
    EXPECT_EQ(field.damage->GetText(), "-2");
    field.Run(0.07);  // 0.2 s after the first hit, its clearing also takes the second's text
    // By now about 0.22 s have passed since the first hit. The second hit's own clearing would
    // have come at 0.3 s.
    EXPECT_EQ(field.damage->GetText(), "");
}

TEST(Box, BricksComeBackFromLevelFiveUnlessTheirGroupIsGone) {
    BoxField field(3, 10);
    field.bricks[0]->SetActive(false);
    field.NextLevel(4, 20);
    // Level 4 is the last one where a knocked-out brick stays out.
    EXPECT_FALSE(field.bricks[0]->ActiveSelf());

    field.bricks[1]->SetActive(false);
    field.groups[1]->SetActive(false);  // blown away by a bomb ball
    field.NextLevel(5, 30);
    EXPECT_TRUE(field.bricks[0]->ActiveSelf());
    EXPECT_TRUE(field.bricks[1]->ActiveSelf());
    EXPECT_FALSE(field.groups[1]->ActiveSelf());
    // Its group is still off, so the brick is hidden whatever its own flag says.
    EXPECT_FALSE(field.bricks[2]->ActiveInHierarchy());
}

TEST(Box, TracesEachHitAndEachCountShown) {
    BoxField field(1, 5);
    // Created after the field, so the count shown when the box was enabled is not among the lines.
    TraceRecorder trace{"hit", "count"};
    field.component->Hit(2, Tags::kBall);
    // The hit is traced before the count it leads to: 5 - 2 = 3.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"hit dmg=2 by=\"Ball\"", "count value=3"}));
}
