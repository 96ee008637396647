#include <gtest/gtest.h>

#include <vector>

#include "../content/GameSceneFixture.h"
#include "app/ScreenLookup.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"

namespace {
constexpr double kStep = 1.0 / 60;

/// The phase of finger `id` in this frame, or nothing when it is not on the screen.
std::optional<TouchPhase> PhaseOf(int index) {
    if (index >= Input::touchCount()) return std::nullopt;
    return Input::GetTouch(index).phase;
}

TEST(InputStorm, OneFingerTappingFasterThanFramesShowsItsFirstAndLastTap) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    // Three taps between two frames, then a key press.
    for (float x : {10.0f, 20.0f, 30.0f}) {
        input.InjectFingerDown(5, {x, 1.0f});
        input.InjectFingerUp(5);
    }
    input.InjectKeyDown(Key::Back);

    std::vector<std::optional<TouchPhase>> phases;
    std::vector<float> xs;
    bool backSeenFirstFrame = false;
    for (int f = 0; f < 6; ++f) {
        engine.Frame(kStep);
        if (f == 0) backSeenFirstFrame = Input::GetKeyDown(Key::Back);
        phases.push_back(PhaseOf(0));
        xs.push_back(Input::touchCount() > 0 ? Input::GetTouch(0).position.x : -1.0f);
    }
    // The key behind the waiting taps is not held back by them.
    EXPECT_TRUE(backSeenFirstFrame);
    const std::vector<std::optional<TouchPhase>> expected{TouchPhase::Began, TouchPhase::Ended,
                                                          TouchPhase::Began, TouchPhase::Ended,
                                                          std::nullopt,      std::nullopt};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(xs[0], 10.0f);
    EXPECT_EQ(xs[2], 30.0f);
}

TEST(InputStorm, WaitingMovesOfOneFingerBecomeTheLastWithTheSameDelta) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.InjectFingerDown(1, {0.0f, 0.0f});
    input.InjectFingerUp(1);  // waits: the finger is seen down for one frame first
    input.InjectFingerDown(1, {100.0f, 0.0f});
    for (int i = 1; i <= 1000; ++i) input.InjectFingerMove(1, {100.0f + static_cast<float>(i), 2.0f});
    engine.Frame(kStep);  // down at 0
    engine.Frame(kStep);  // up
    engine.Frame(kStep);  // down at 100 and the moves
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(1100.0f, 2.0f));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(1000.0f, 2.0f));
}

/// The real game at its menu, flooded with 100,000 touch events over one second of frames.
class InputFlood : public gamescene::GameScene {
protected:
    static constexpr int kFrames = 60;
    static constexpr int kEventsPerFrame = 100000 / kFrames + 1;
    static constexpr int kStormFingers = 4;

    std::string CurrentScreen() const {
        const GameObject* s = GameManager::instance != nullptr ? GameManager::instance->lastScreen : nullptr;
        return s != nullptr ? s->name : std::string();
    }

    /// One frame's share of the storm: taps and drags of four fingers along the bottom edge,
    /// below every button.
    void Storm(InputSystem& input, int frame) {
        for (int i = 0; i < kEventsPerFrame; i += 3) {
            const std::int64_t finger = 1 + (frame + i) % kStormFingers;
            const float x = static_cast<float>((i * 7) % 540);
            input.InjectFingerDown(finger, {x, 955.0f});
            input.InjectFingerMove(finger, {x + 3.0f, 957.0f});
            input.InjectFingerUp(finger);
        }
    }
};

TEST_F(InputFlood, TheQuitAskedForInTheMiddleIsHonouredAndTheStormLeavesNoBacklog) {
    InputSystem& input = InputSystem::Of(engine);
    ASSERT_EQ(CurrentScreen(), ScreenNames::kMenuScreen);
    int quitScreenAt = -1;
    int quitAt = -1;
    bool yesDown = false;
    for (int f = 0; f < kFrames && quitAt < 0; ++f) {
        Storm(input, f);
        if (f == kFrames / 3) input.InjectKeyDown(Key::Back);
        if (yesDown) {
            input.InjectTouchUp();
            yesDown = false;
        } else if (quitScreenAt >= 0) {
            if (const std::optional<Vec2> yes = ScreenLookup::FindClickableButton(ButtonNames::kQuitYes)) {
                input.InjectTouchDown(*yes);
                yesDown = true;
            }
        }
        engine.Frame(kStep);
        if (quitScreenAt < 0 && CurrentScreen() == ScreenNames::kQuitScreen) quitScreenAt = f;
        if (engine.QuitRequested()) quitAt = f;
    }
    EXPECT_EQ(quitScreenAt, kFrames / 3) << "the back key waited behind the storm";
    ASSERT_GE(quitAt, 0) << "the quit was not honoured during the storm";
    EXPECT_LT(quitAt, kFrames);

    // Every storm finger is off the screen within a few frames of the storm's end: at most
    // two taps of each wait, and each tap shows for two frames.
    int lifted = -1;
    for (int f = 0; f < 6 && lifted < 0; ++f) {
        engine.Frame(kStep);
        if (Input::touchCount() == 0) lifted = f;
    }
    EXPECT_GE(lifted, 0) << "touches still down after the storm: " << Input::touchCount();
}
}  // namespace
