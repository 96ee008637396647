/*
 * Drives a Paddle in a small headless field and checks where it ends up, how large it is, which
 * look it shows and when its gun fires. The tests build a PaddleField, whose constructor wires
 * scene, camera, store and paddle together; a test then sets input or game state, advances time
 * with Run or Frames, and reads the paddle's transform or flow->bullets. The last test uses no
 * such field: it plays the whole game from a script and reads the paddle's figures out of the
 * dumped trace.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../app/RunHelpers.h"
#include "FieldScene.h"
#include "content/playfield/PlayFieldLayout.h"
#include "core/EventManager.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/KeyValueStore.h"
#include "platform/Template.h"
#include "platform/TraceEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/Video.h"
#include "playfield/Bullet.h"
#include "playfield/Paddle.h"
#include "playfield/Tags.h"

namespace {
/// The paddle on its line at y −4 under a camera of size 5, with its bullet spawn point and
/// bullet parent, three looks and a store of its own.
struct PaddleField : FieldScene {
    // The engine gets its address in the constructor. Each PaddleField brings an empty one, so a
    // look stored for one case does not reach the next.
    KeyValueStore store;
    InputSystem& input = InputSystem::Of(engine);
    Camera* camera = nullptr;
    GameObject& bulletParent = scene.CreateObject("Bullets");
    GameObject& object = scene.CreateObject("Paddle");
    Paddle* paddle = nullptr;
    // Gravity is off, so only the bullet's own motion counts. The z scale of 3 differs from x and
    // y, which lets the gun test see that the paddle's width goes into x alone.
    Template bulletTemplate{"Bullet_1", [](GameObject& root) {
                                root.tag = Tags::kBullet;
                                BodyDef body;
                                body.gravityScale = 0.0f;
                                root.AddComponent<Rigidbody2D>(body);
                                root.AddComponent<BoxCollider2D>(Vec2{0.1f, 0.1f});
                                root.AddComponent<Bullet>();
                                root.SetLocalScale({1.0f, 1.0f, 3.0f});
                            }};

    PaddleField() : FieldScene(1, 10) {
        // 540 by 960 is an aspect of 0.5625. With an orthographic size of 5 the view is 10 units
        // high and 5.625 wide, so its side edges lie at x ±2.8125.
        VideoConfig config;
        config.headless = true;
        config.width = 540;
        config.height = 960;
        std::string error;
        if (auto video = CreateVideo(config, &error)) engine.AddSystem(std::move(video));
        engine.SetStore(&store);
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.SetPosition({0, 0, -10});
        camera = cam.AddComponent<Camera>();
        camera->orthographicSize = 5.0f;
        object.tag = Tags::kPaddle;
        object.SetLocalScale({1.2f, 0.1f, 1.0f});
        for (int i = 0; i < 3; ++i) scene.CreateObject("Look" + std::to_string(i), &object);
        GameObject& spawn = scene.CreateObject("BulletSpawn", &object);
        // In local units: under the paddle's y scale of 0.1 this is 0.2 above its centre in the
        // world.
        spawn.SetLocalPosition({0, 2, 0});
        paddle = object.AddComponent<Paddle>();
        // The spawn point is a child as well, so the looks are picked by name. Their order of
        // creation becomes their index in paddles.
        for (GameObject* look : object.Children()) {
            if (look->name.starts_with("Look")) paddle->paddles.push_back(look);
        }
        paddle->bulletSpawnPos = &spawn;
        paddle->bulletParent = &bulletParent;
        paddle->startPos = {0, -4, 0};
        object.SetLocalPosition(paddle->startPos);
        // The references above are in place before this first frame. No bullet prefab is set here;
        // tests that need the gun set flow->bulletPrefab themselves.
        Frames(1);
    }

    /// Puts the first finger down over world x.
    void TouchAt(float worldX) {
        // Touches are given in screen coordinates, hence the conversion on the paddle's line.
        // World x 3 comes out at (3 + 2.8125) / 5.625 = 1.033 screen widths, just past the right
        // edge. The finger then stays down for the rest of the test.
        const Vec3 screen = Camera::main->WorldToScreenPoint(Vec3{worldX, -4.0f, 0.0f});
        input.InjectTouchDown(screen.XY());
    }
    float X() const { return object.Position().x; }
    // flow->bullets also keeps inactive bullets for reuse, so its size alone does not say how many
    // are flying.
    int ActiveBullets() const {
        int n = 0;
        for (GameObject* b : flow->bullets) n += b->ActiveSelf() ? 1 : 0;
        return n;
    }
};
}  // namespace

TEST(Paddle, FollowsTheFingerAtMostTenUnitsASecond) {
    PaddleField field;
    field.TouchAt(3.0f);
    field.Run(0.15);
    EXPECT_NEAR(field.X(), 1.5f, 0.1f);  // lags behind a finger that jumped
    // Another 0.15 s makes 0.3 s in all, and 10 × 0.3 is just the 3 units needed.
    field.Run(0.15);
    EXPECT_NEAR(field.X(), 3.0f, 1e-3f);
    field.Run(0.5);
    EXPECT_NEAR(field.X(), 3.0f, 1e-3f);  // and stops under it
    EXPECT_FLOAT_EQ(field.object.Position().y, -4.0f);
}

TEST(Paddle, AxisMovesItSixUnitsASecondAtFullDeflection) {
    PaddleField field;
    field.input.SetAxisOverride(1.0f);
    field.Run(0.5);
    EXPECT_NEAR(field.X(), 3.0f, 0.1f);
    // Half deflection the other way: 6 × 0.5 × 1 s = 3 units, which undoes the first move. No
    // walls are set in this field, so x 3 can be reached.
    field.input.SetAxisOverride(-0.5f);
    field.Run(1.0);
    EXPECT_NEAR(field.X(), 0.0f, 0.1f);
    field.input.SetAxisOverride(std::nullopt);
}

TEST(Paddle, FingerOnTheUiNeitherMovesItNorStartsTheGun) {
    PaddleField field;
    GameObject& canvas = field.scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = field.scene.CreateObject("Panel", &canvas);
    // Stretched over the canvas, the image covers the whole screen, so a finger anywhere on it is
    // on the UI.
    panel.AddComponent<RectTransform>()->Stretch();
    panel.AddComponent<Image>();
    field.flow->bulletPrefab = &field.bulletTemplate;
    field.TouchAt(2.0f);  // on the screen, which is 5.625 units wide
    field.Run(0.5);
    EXPECT_FLOAT_EQ(field.X(), 0.0f);
    EXPECT_TRUE(field.flow->bullets.empty());

    // The same finger is still down, and with the panel gone it counts. 0.5 s allows 5 units of
    // travel where 2 are needed, but is shorter than the gun's 0.7 s interval, hence one bullet.
    panel.SetActive(false);
    field.Run(0.5);
    EXPECT_NEAR(field.X(), 2.0f, 1e-3f);
    EXPECT_EQ(field.flow->bullets.size(), 1u);
}

TEST(Paddle, StandsStillAfterGameOver) {
    PaddleField field;
    field.state->isGameOver = true;
    // Finger and axis both pull to the right, so they cannot cancel out and hide a move.
    field.TouchAt(3.0f);
    field.input.SetAxisOverride(1.0f);
    field.Run(0.5);
    EXPECT_FLOAT_EQ(field.X(), 0.0f);
    field.input.SetAxisOverride(std::nullopt);
}

TEST(Paddle, ShrinksByATenthPerLevelAndGameStartRestoresIt) {
    PaddleField field;
    // Each call multiplies the scale by 0.9, and 0.9 to the fifth is 0.59049, so x goes from 1.2
    // to about 0.7086.
    for (int i = 0; i < 5; ++i) field.paddle->DecreasePaddleSize();
    EXPECT_NEAR(field.object.LocalScale().x, 1.2f * 0.59049f, 1e-5f);
    EXPECT_NEAR(field.object.LocalScale().y, 0.1f * 0.59049f, 1e-6f);
    // Moved off its start, so that the return to startPos can be seen as well as the scale.
    field.object.SetLocalPosition({2, -4, 0});

    EventManager::GetInstance()->CallGameStart();
    EXPECT_EQ(field.object.LocalScale(), (Vec3{1.2f, 0.1f, 1.0f}));
    EXPECT_EQ(field.object.LocalPosition(), field.paddle->startPos);
}

TEST(Paddle, ShowsOnlyTheStoredLook) {
    struct Case {
        int stored;  // -1: nothing stored
        int shown;
    };
    // With three looks, 7 is past the end and falls back to look 0, as does a missing value.
    for (const Case c : {Case{-1, 0}, Case{2, 2}, Case{1, 1}, Case{7, 0}}) {
        PaddleField field;
        if (c.stored >= 0) Prefs::SetInt(StoredKeys::kSelectedIndex, c.stored);
        // Called by hand because the field's first frame ran before the value was stored.
        field.paddle->SetPaddle();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(field.paddle->paddles[i]->ActiveSelf(), i == c.shown)
                << "stored " << c.stored << ", look " << i;
        }
    }
}

TEST(Paddle, GunFiresAtOnceThenEverySevenTenthsAsWideAsThePaddle) {
    PaddleField field;
    field.flow->bulletPrefab = &field.bulletTemplate;
    field.Frames(1);
    ASSERT_EQ(field.flow->bullets.size(), 1u);
    GameObject* first = field.flow->bullets[0];
    EXPECT_EQ(first->LocalScale(), (Vec3{1.2f, 1.0f, 3.0f}));
    EXPECT_EQ(first->Parent(), &field.bulletParent);

    // 0.65 s is just short of the interval; the next 0.1 s brings it to 0.75 and past the second
    // shot at 0.7. The 0.7 s further down reaches 1.45, past the third at 1.4.
    field.Run(0.65);
    EXPECT_EQ(field.flow->bullets.size(), 1u);
    field.Run(0.1);
    EXPECT_EQ(field.flow->bullets.size(), 2u);

    // An inactive bullet is reused before a new one is made.
    for (GameObject* b : field.flow->bullets) b->SetActive(false);
    field.Run(0.7);
    EXPECT_EQ(field.flow->bullets.size(), 2u);
    EXPECT_EQ(field.ActiveBullets(), 1);
}

TEST(Paddle, GunIsSilentWhilePausedAndStopsAtGameOver) {
    PaddleField field;
    field.flow->bulletPrefab = &field.bulletTemplate;
    field.Frames(1);
    // The scale is static and shared, so it goes back to 1 before the game-over half, where time
    // must really pass for silence to mean anything.
    Time::SetTimeScale(0.0f);
    field.Run(2.0);
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(field.flow->bullets.size(), 1u);

    field.state->isGameOver = true;
    field.Run(2.0);
    EXPECT_EQ(field.flow->bullets.size(), 1u);
    // The routine has ended, rather than running on without firing.
    EXPECT_EQ(field.paddle->RunningRoutines(Paddle::kShootBullets), 0);
}

TEST(Paddle, StaysBetweenTheWallsUnderFingerAndAxisAtEveryWidth) {
    // Walls 0.2 thick centred on the edges of a 5.625-wide view: inner faces at ±2.7125.
    constexpr float kInner = 2.7125f;
    struct Case {
        float scaleX;  // the paddle's collider is 1.5 wide at scale 1
        float finger;  // world x of a finger held down; 0: none
        float axis;
        float expectedX;
    };
    const Case cases[] = {
        {1.0f, 10.0f, 0.0f, kInner - 0.75f},   // a finger off the screen's right edge
        {1.0f, 0.0f, -1.0f, -kInner + 0.75f},  // the axis held left for seconds
        {2.0f, 0.0f, 1.0f, kInner - 1.5f},     // widened: its edge, not its centre, meets the wall
        {0.59f, -10.0f, 0.0f, -kInner + 0.75f * 0.59f},
        {4.0f, 10.0f, 1.0f, 0.0f},  // wider than the field: held in the middle
    };
    for (const Case& c : cases) {
        PaddleField field;
        GameObject& left = field.scene.CreateObject("Left");
        left.SetPosition({-2.8125f, 0, 0});
        GameObject& right = field.scene.CreateObject("Right");
        right.SetPosition({2.8125f, 0, 0});
        field.paddle->leftWall = left.AddComponent<BoxCollider2D>(Vec2{0.2f, 14.0f});
        field.paddle->rightWall = right.AddComponent<BoxCollider2D>(Vec2{0.2f, 14.0f});
        // The size is local, so it is divided by the base scale: 1.25 × 1.2 = 1.5. At scaleX 2 the
        // paddle is 3 wide and its centre stops at 2.7125 − 1.5 = 1.2125.
        field.object.AddComponent<BoxCollider2D>(Vec2{1.5f / 1.2f, 2.5f});  // 1.5 × 0.25 at its scale
        field.object.SetLocalScale({1.2f * c.scaleX, 0.1f, 1.0f});
        if (c.finger != 0.0f) field.TouchAt(c.finger);
        if (c.axis != 0.0f) field.input.SetAxisOverride(c.axis);
        // Checked in each frame, so that a paddle which passes through a wall and is pushed back
        // later still fails.
        for (int i = 0; i < 240; ++i) {
            field.Frames(1);
            const Bounds2D b = field.object.GetComponent<Collider2D>()->Bounds();
            // At scaleX 4 the paddle is 6 wide in a gap of 5.425, so no position could satisfy
            // both walls; only its resting place is checked.
            if (c.scaleX * 1.5f < 2 * kInner) {
                ASSERT_GE(b.min.x, -kInner - 1e-4f) << "scale " << c.scaleX << ", frame " << i;
                ASSERT_LE(b.max.x, kInner + 1e-4f) << "scale " << c.scaleX << ", frame " << i;
            }
        }
        EXPECT_NEAR(field.X(), c.expectedX, 1e-3f) << "scale " << c.scaleX;
        field.input.SetAxisOverride(std::nullopt);
    }
}

TEST(Paddle, InTheGameKeysAxisAndFingerStopItAtTheWalls) {
    struct Case {
        const char* input;
        float side;  // +1: it ends at the right wall
    };
    for (const Case c :
         {Case{"hold right 1.2\n", 1.0f}, Case{"axis -1\nwait 1.2\n", -1.0f},
          Case{"touchworld 10 -4\nwait 1.2\n", 1.0f}, Case{"touchworld -30 -4\nwait 1.2\n", -1.0f}}) {
        const testrun::Result r =
            testrun::RunGame(std::string("store Tut 1\nclick OnPlayButtonClicked\n") + c.input + "dump\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The last dump is the one taken after the input. Its paddle entry is a record of its own,
        // so Field is applied again to get x and scaleX.
        const std::string paddle = testrun::Field(testrun::Events(r, TraceEvents::kDump).back(), "paddle");
        const float x = std::stof(testrun::Field(paddle, "x"));
        const float halfWidth =
            0.5f * PlayFieldLayout::kPaddleSize.x * std::stof(testrun::Field(paddle, "scaleX"));
        // Its edge against the wall's inner face, 2.7125 from the middle.
        EXPECT_NEAR(x, c.side * (2.7125f - halfWidth), 1e-3f) << c.input;
    }
}
