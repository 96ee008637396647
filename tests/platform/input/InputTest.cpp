/*
 * Feeds touches, keys and SDL events into InputSystem and checks what a game reads back, through
 * the static Input functions or from the system itself. Injected input waits until Engine::Frame
 * turns it into that frame's state, so the tests inject, run a frame and then read. Touch phases,
 * movement deltas, key presses and window events belong to a single frame, whereas held keys last
 * until they are released. Most tests get their system from InputSystem::Of; those concerned with
 * SDL build one with true, which drains SDL's event queue and starts the game controllers.
 */
#include <SDL.h>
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
    // Press and release both arrive before the first frame. The release is held back for one
    // frame, so the touch reads Began, then Ended, then is gone; applied together, they would hide
    // a quick tap from code waiting for Began.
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
    // The delta covers the whole frame and not just the last move: (40, 20) minus the previous
    // frame's (10, 10) is (30, 10), while the second move alone was only (10, 5).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, 10));
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
    input.InjectTouchMove({0, 0});  // a move with no finger down after release is ignored
    input.InjectTouchUp();
    input.InjectTouchMove({5, 5});
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch keeps the last position it had while down, here (0, 0), so the later move to
    // (5, 5) leaves no trace.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(0, 0));
}

TEST(Input, FingersGetTheLowestFreeIdsInOrderOfTouching) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    // Large raw ids are replaced by small ones in order of arrival, not of size: 9001 becomes 0
    // and 77 becomes 1.
    input.InjectFingerDown(9001, {1, 1});
    input.InjectFingerDown(77, {2, 2});
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    input.InjectFingerUp(9001);
    engine.Frame(kStep);
    // The first frame after the lift still lists the finger as Ended; this second one drops it,
    // which frees id 0.
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 1);
    // The remaining finger moves up to index 0 but keeps id 1, so a finger has to be followed by
    // fingerId and not by its index.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    input.InjectTouchDown({3, 3});  // the mouse takes the free id 0
    engine.Frame(kStep);
    ASSERT_EQ(Input::touchCount(), 2);
    // Touches are listed in order of arrival, so the newcomer stands at index 1 although its id is
    // the lower one.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

TEST(Input, KeyPressLastsOneFrameAndHeldKeysDriveTheAxis) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    // An injected key is a complete press: down and held in the next frame, released in the one
    // after, with no call to let it go.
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
        // A key left held would count in the next case as well; Left together with Right, for
        // instance, gives 0 instead of 1.
        input.SetKeyHeld(c.key, false);
        engine.Frame(kStep);
        EXPECT_EQ(Input::GetAxis(Input::kHorizontal), 0.0f);
    }
    input.SetKeyHeld(Key::Left, true);
    input.SetKeyHeld(Key::Right, true);
    engine.Frame(kStep);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // both ways cancel
    // The override applies at once, without a frame in between, and wins over the two keys that
    // are still held.
    input.SetAxisOverride(3.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);  // clamped
    input.SetAxisOverride(-0.25f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f);
    // The override is meant for the horizontal axis; the vertical one stays at rest.
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST(Input, NoInputSystemMeansNoInputAndKeyNamesAreKnown) {
    // InputSystem::Of is not called here, so the engine has no input system, and the static
    // functions fall back to neutral values.
    Engine engine;
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKeyDown(Key::Back));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::KeyFromName("back"), Key::Back);
    EXPECT_EQ(Input::KeyFromName("f11"), Key::F11);
    // Key names are matched with their case, so a capital letter makes the name unknown.
    EXPECT_FALSE(Input::KeyFromName("Back").has_value());
}

// The controller's buttons and the window's events as SDL delivers them, through the queue a
// window's input drains every frame.
TEST(Input, ControllerButtonsAndWindowEventsFromSdlReachTheGame) {
    Engine engine;
    auto& input = engine.AddSystem(std::make_unique<InputSystem>(true));
    // SDL copies the event into its queue, so a local one will do. It returns 1 when the event was
    // added, 0 when it was filtered out and a negative number on error.
    const auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    const auto button = [&](Uint8 b, bool down) {
        // Zero-filled so that the fields not set below, such as the controller's id, hold no stray
        // values.
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = b;
        push(e);
    };
    struct Case {
        Uint8 button;
        Key key;
    };
    for (const Case c :
         {Case{SDL_CONTROLLER_BUTTON_A, Key::Enter}, Case{SDL_CONTROLLER_BUTTON_B, Key::Back},
          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up}, Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}}) {
        button(c.button, true);
        engine.Frame(1.0 / 60.0);
        EXPECT_TRUE(input.KeyDown(c.key)) << int(c.button);
        button(c.button, false);
        engine.Frame(1.0 / 60.0);
        EXPECT_TRUE(input.KeyUp(c.key)) << int(c.button);
    }
    // This button is not released, so Left is still held when the first window case, the loss of
    // focus, has to let it go.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(input.Axis(Input::kHorizontal), -1.0f) << "the d-pad still drives the paddle";

    struct Window {
        Uint8 sdl;
        WindowEvent event;
    };
    // Five SDL events lead to four window events, because a hidden window counts as a minimised
    // one.
    for (const Window w : {Window{SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::Blur},
                           Window{SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::Focus},
                           Window{SDL_WINDOWEVENT_MINIMIZED, WindowEvent::Minimize},
                           Window{SDL_WINDOWEVENT_HIDDEN, WindowEvent::Minimize},
                           Window{SDL_WINDOWEVENT_RESTORED, WindowEvent::Restore}}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = w.sdl;
        push(e);
        engine.Frame(1.0 / 60.0);
        EXPECT_TRUE(input.WindowEventThisFrame(w.event)) << int(w.sdl);
        if (w.event == WindowEvent::Blur) {
            EXPECT_FALSE(input.KeyHeld(Key::Left)) << "keys let go with the focus";
        }
        engine.Frame(1.0 / 60.0);
        EXPECT_FALSE(input.WindowEventThisFrame(w.event)) << "one frame only";
    }
}

// Looking for game controllers waits until the first frame is over, and stops with the system.
TEST(Input, GameControllersStartAtTheSecondFrameAndStopWithTheSystem) {
    // SDL keeps its subsystems per process, so a system left alive by another test would make the
    // checks below meaningless.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "nothing else in this process keeps them";
    {
        Engine engine;
        engine.AddSystem(std::make_unique<InputSystem>(true));
        engine.Frame(kStep);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        engine.Frame(kStep);
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        engine.Frame(kStep);
    }
    // The end of the block destroys the engine together with its input system. In SDL, game
    // controllers bring the event subsystem in with them, so that has to be gone as well.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
}

TEST(Input, ShiftTabPressedAndLetGoWithinOneFrameIsStillShiftTab) {
    Engine engine;
    InputSystem& input = InputSystem::Of(engine);
    input.SetKeyHeld(Key::Shift, true);
    input.SetKeyHeld(Key::Tab, true);
    input.SetKeyHeld(Key::Tab, false);
    input.SetKeyHeld(Key::Shift, false);
    engine.Frame(kStep);
    EXPECT_TRUE(input.KeyDown(Key::Tab));
    // KeyHeld gives the state after all four changes, when Shift is already up. KeyDownWithShift
    // instead remembers whether Shift was down at the moment Tab was pressed.
    EXPECT_FALSE(input.KeyHeld(Key::Shift));
    EXPECT_TRUE(input.KeyDownWithShift(Key::Tab));
    // The remembered Shift belongs to the earlier press and must not carry over to this one.
    input.InjectKeyDown(Key::Tab);
    engine.Frame(kStep);
    EXPECT_FALSE(input.KeyDownWithShift(Key::Tab)) << "a plain Tab";
}
