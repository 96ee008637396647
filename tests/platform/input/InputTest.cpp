#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace {
constexpr double kStep = 1.0 / 60;
}

TEST(Input, TouchDownAndUpBetweenFramesIsSeenDownThenUp) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.InjectTouchDown({100, 200});
    input.InjectTouchUp();
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, 200));
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    engine.Frame(kStep);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, TouchMovesAndHoldsWithPhasesAndDeltas) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.InjectTouchDown({10, 10});
    engine.Frame(kStep);
    input.InjectTouchMove({30, 15});
    input.InjectTouchMove({40, 20});
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(40, 20));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, 10));
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
    input.InjectTouchMove({0, 0});  // a move with no finger down after release is ignored
    input.InjectTouchUp();
    input.InjectTouchMove({5, 5});
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(0, 0));
}

TEST(Input, FingersGetTheLowestFreeIdsInOrderOfTouching) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.InjectFingerDown(9001, {1, 1});
    input.InjectFingerDown(77, {2, 2});
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    input.InjectFingerUp(9001);
    engine.Frame(kStep);
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    input.InjectTouchDown({3, 3});  // the mouse takes the free id 0
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

TEST(Input, KeyPressLastsOneFrameAndHeldKeysDriveTheAxis) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.InjectKeyDown(Key::Back);
    engine.Frame(kStep);
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
    EXPECT_TRUE(Input::GetKey(Key::Back));
    engine.Frame(kStep);
    EXPECT_FALSE(Input::GetKeyDown(Key::Back));
    EXPECT_FALSE(Input::GetKey(Key::Back));
    EXPECT_TRUE(Input::GetKeyUp(Key::Back));

    struct Case {
        Key key;
        float axis;
    };
    for (const Case c :
         {Case{Key::Left, -1.0f}, Case{Key::A, -1.0f}, Case{Key::Right, 1.0f}, Case{Key::D, 1.0f}}) {
        input.SetKeyHeld(c.key, true);
        engine.Frame(kStep);
        EXPECT_EQ(Input::GetAxis(Input::kHorizontal), c.axis);
        input.SetKeyHeld(c.key, false);
        engine.Frame(kStep);
        EXPECT_EQ(Input::GetAxis(Input::kHorizontal), 0.0f);
    }
    input.SetKeyHeld(Key::Left, true);
    input.SetKeyHeld(Key::Right, true);
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // both ways cancel
    input.SetAxisOverride(3.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);  // clamped
    input.SetAxisOverride(-0.25f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST(Input, NoInputSystemMeansNoInputAndKeyNamesAreKnown) {
    Engine engine;
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKeyDown(Key::Back));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::KeyFromName("back"), Key::Back);
    EXPECT_EQ(Input::KeyFromName("f11"), Key::F11);
    EXPECT_FALSE(Input::KeyFromName("Back").has_value());
}
