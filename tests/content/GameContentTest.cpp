// The game's scene and templates: every resource the code loads is registered, the templates
// carry what the play field's code reacts to, the scene wires the play field, the walls fit
// the screen, and the starter plays games back to back while there is no menu.
#include <set>

#include "GameSceneFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/video/Video.h"
#include "playfield/Ball.h"
#include "playfield/Box.h"
#include "playfield/Brick.h"
#include "playfield/Bullet.h"
#include "playfield/HelperPaddle.h"
#include "playfield/Paddle.h"
#include "playfield/PowerUp.h"
#include "playfield/PowerUpKinds.h"
#include "playfield/SpriteOutline.h"
#include "playfield/Wind.h"
#include "screens/ScreenKinds.h"

namespace {
using gamescene::GameScene;
using gamescene::PhoneGameScene;

// These names are put together from a number, so a gap in the numbering shows only when that
// number is asked for. Boxes count from 0 to 6, bullets from 1 to 5.
TEST_F(GameScene, EveryResourceTheCodeLoadsIsRegistered) {
    for (int i = 0; i <= 6; ++i) EXPECT_NE(Resources::Load("Box_" + std::to_string(i)), nullptr) << i;
    for (int i = 1; i <= 5; ++i) EXPECT_NE(Resources::Load("Bullet_" + std::to_string(i)), nullptr) << i;
    EXPECT_NE(Materials::Find("Sprite-Outline"), nullptr);
    EXPECT_NE(level->ballPrefab, nullptr);
    EXPECT_NE(level->breakParticlesPrefab, nullptr);
    EXPECT_NE(level->powerBreakParticlesPrefab, nullptr);
}

// Makes one object from each template, gathers the powers and tags found into two sets, and
// compares the sets whole, so a lost entry and an unexpected one both fail.
TEST_F(GameScene, PowerUpTemplatesGiveEveryPowerWithTheGunAtIndexFourAndBringSpecialBalls) {
    Scene& scene = engine.CurrentScene();
    const std::vector<const Template*>& prefabs = level->powerupsPrefabs;
    ASSERT_GE(prefabs.size(), 6u);
    std::set<std::string> powers;
    std::set<std::string> tags;
    for (std::size_t i = 0; i < prefabs.size(); ++i) {
        ASSERT_NE(prefabs[i], nullptr) << i;
        GameObject& o = scene.Instantiate(*prefabs[i]);
        EXPECT_NE(o.GetComponent<Rigidbody2D>(), nullptr) << o.name;
        EXPECT_NE(o.GetComponent<Collider2D>(), nullptr) << o.name;
        if (const auto* p = o.GetComponent<PowerUp>()) {
            // The row is looked up by the object's name, so a template that carries a power-up
            // must be named as its row in the table.
            const PowerUpKind* kind = PowerUpKinds::Find(o.name);
            ASSERT_NE(kind, nullptr) << o.name;
            EXPECT_EQ(p->power, kind->gives) << o.name;
            // A power-up component may give no power; it must still agree with its row, but adds
            // nothing to the set.
            if (p->power != Power::None) {
                // Only the gun's entry carries its index. Moved to index 3 it would read "isGun@3"
                // and fail, while the other powers may change places freely.
                powers.insert(kind->traceFlag +
                              (p->power == Power::Gun ? "@" + std::to_string(i) : std::string()));
            }
        }
        if (!o.tag.empty()) tags.insert(o.tag);
        // Boost balls and bombs must also behave as balls; the missile tag is not held to this.
        if (o.tag == Tags::kBoostBall || o.tag == Tags::kBomb) {
            EXPECT_NE(o.GetComponent<Ball>(), nullptr) << o.name;
        }
    }
    EXPECT_EQ(powers, (std::set<std::string>{"isGun@4", "isExpander", "isBridge", "isYellowPower",
                                             "isHelperPaddlePower", "isGreenPower", "isBallIncreasePower",
                                             "isBallDecraesePower"}));
    EXPECT_EQ(tags, (std::set<std::string>{Tags::kBoostBall, Tags::kBomb, Tags::kMissile}));
}

// Builds the seven boxes in turn and checks the parts that a box's code reaches through its
// fields, then compares the looks with one another.
TEST_F(GameScene, BoxLooksAreDistinctWithBrickGroupsAndSomeWindAreas) {
    Scene& scene = engine.CurrentScene();
    std::set<std::string> colours;
    int withWind = 0;
    for (int i = 0; i <= 6; ++i) {
        GameObject& box = scene.Instantiate(*Resources::Load("Box_" + std::to_string(i)));
        EXPECT_EQ(box.tag, Tags::kBox);
        auto* component = box.GetComponent<Box>();
        ASSERT_NE(component, nullptr);
        EXPECT_NE(component->countTxt, nullptr);
        EXPECT_NE(component->dmgPoint, nullptr);
        ASSERT_NE(component->boxRotator, nullptr);
        const Color c = component->boxRotator->GetComponent<SpriteRenderer>()->color;
        // The colour becomes text so that a set can count distinct ones. Alpha is left out: two
        // boxes that differ only in transparency count as the same look.
        colours.insert(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        const auto bricks = box.GetComponentsInChildren<Brick>(true);
        EXPECT_GE(bricks.size(), 2u) << "Box_" << i;
        for (Brick* b : bricks) {
            EXPECT_EQ(b->gameObject->tag, Tags::kBrick);
            // A brick directly under the box fails; at least one group object must stand between
            // them.
            EXPECT_NE(b->gameObject->Parent(), &box) << "bricks stand in groups";
        }
        // Counts boxes, not areas: a box with three wind areas still adds one.
        withWind += box.GetComponentsInChildren<Wind>(true).empty() ? 0 : 1;
    }
    EXPECT_EQ(colours.size(), 7u);
    EXPECT_GE(withWind, 2);
}

// Compares each bullet with the one before it. Width and damage may never fall, and at least one
// of them must rise.
TEST_F(GameScene, BulletsGrowWiderOrStrongerWithTheGunLevel) {
    Scene& scene = engine.CurrentScene();
    // Starting from zero, the first bullet needs a positive width or damage.
    float lastWidth = 0.0f;
    int lastDamage = 0;
    for (int i = 1; i <= 5; ++i) {
        GameObject& b = scene.Instantiate(*Resources::Load("Bullet_" + std::to_string(i)));
        EXPECT_EQ(b.tag, Tags::kBullet);
        auto* bullet = b.GetComponent<Bullet>();
        ASSERT_NE(bullet, nullptr);
        const float width = b.GetComponent<BoxCollider2D>()->Size().x;
        // The same width with damage going from 1 to 2 passes; the same width and the same damage
        // fails.
        EXPECT_TRUE(width > lastWidth || bullet->damage > lastDamage) << "Bullet_" << i;
        EXPECT_GE(width, lastWidth);
        EXPECT_GE(bullet->damage, lastDamage);
        lastWidth = width;
        lastDamage = bullet->damage;
    }
}

// Checks the references between the scene's objects first, then their heights, because the order
// of play from top to bottom depends on both.
TEST_F(GameScene, SceneWiresThePlayField) {
    ASSERT_NE(Camera::main, nullptr);
    // Half the height of the view, which is therefore 10 units tall; the wall positions below
    // follow from it.
    EXPECT_EQ(Camera::main->orthographicSize, 5.0f);
    EXPECT_GE(level->paddle->paddles.size(), 6u);
    EXPECT_EQ(level->paddle->gameObject->tag, Tags::kPaddle);
    EXPECT_NE(level->levelNum, nullptr);
    EXPECT_NE(level->besttxt, nullptr);
    EXPECT_NE(level->greetingTxt, nullptr);
    EXPECT_FALSE(level->greetings.empty());
    EXPECT_GE(game->bgColors.size(), 6u);
    ASSERT_NE(game->bridge, nullptr);
    EXPECT_EQ(game->bridge->tag, Tags::kBridge);
    ASSERT_NE(game->helperPaddle, nullptr);
    EXPECT_EQ(game->helperPaddle->tag, Tags::kHelperPaddle);
    EXPECT_EQ(game->helperPaddle->GetComponent<HelperPaddle>()->points.size(), 2u);
    ASSERT_NE(game->GamePlayScreen, nullptr);
    // The controller and the screen manager must hold the same object, or one would act on a
    // screen that the other does not show.
    EXPECT_EQ(game->GamePlayScreen, GameManager::instance->GetUIScreen(ScreenNames::kGamePlayScreen));
    // The spawn point above the box, the floor below the paddle, the bridge between them.
    EXPECT_GT(level->ballSpawnPos->Position().y, level->boxParent->Position().y);
    const float paddleY = level->paddle->gameObject->Position().y;
    // The collider's upper edge, not the object's centre, is where a falling ball first touches
    // the floor.
    const float floorTop = engine.CurrentScene().Find("Floor")->GetComponent<Collider2D>()->Bounds().max.y;
    EXPECT_LT(floorTop, paddleY);
    EXPECT_LT(game->bridge->Position().y, paddleY);
    // With the bridge above the floor's top, a ball that passes the paddle meets the bridge before
    // it is lost.
    EXPECT_GT(game->bridge->Position().y, floorTop);
    EXPECT_GE(engine.CurrentScene().FindComponents<SpriteOutline>().size(), 5u);
}

// The view is 10 units tall, so it is 10 × 1080 / 1920 = 5.625 units wide, and its sides lie
// 2.8125 from the middle.
TEST_F(PhoneGameScene, WallsFitA1080By1920Screen) {
    Scene& scene = engine.CurrentScene();
    EXPECT_FLOAT_EQ(scene.Find("Left")->Position().x, -2.8125f);
    EXPECT_FLOAT_EQ(scene.Find("Right")->Position().x, 2.8125f);
    for (const char* edge : {"Up", "Down"}) {
        const Vec2 size = scene.Find(edge)->GetComponent<BoxCollider2D>()->Size();
        // The full width, from one side wall to the other. The comparison allows for float
        // rounding, as the size is not exact by nature.
        EXPECT_FLOAT_EQ(size.x, 5.625f) << edge;
        EXPECT_FLOAT_EQ(size.y, 0.1f) << edge;
    }
}
}  // namespace
