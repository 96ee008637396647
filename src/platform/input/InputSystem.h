#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/input/Input.h"
#include "platform/input/InputFrame.h"

class Engine;

/// The engine-wide input: the touches, keys and axes of each frame. In ReadInput it takes the
/// events that came in since the last frame, in order: those a script injected and, when it
/// reads devices, SDL's (mouse, touch screen, keyboard, game controllers, and the window's
/// close, resize, focus and minimising). Injected events take exactly the path of real ones.
/// A window event is traced as `window`; losing the focus or being minimised lets go of
/// every held key.
///
/// F11 going down toggles the window's full screen, whichever way it came.
///
/// A touch that goes down and up between two frames is seen down in one frame and up in the
/// next, so the UI and the game always see the press.
class InputSystem final : public EngineSystem {
public:
    /// With `readDevices`, SDL's event queue is drained every frame (a window must exist for
    /// mouse and keyboard events); headless runs read injected events only.
    explicit InputSystem(bool readDevices);
    ~InputSystem() override;

    /// The engine's input system, or null.
    static InputSystem* Find(const Engine& engine);
    /// The engine's input system; one that reads no devices is added when there is none.
    static InputSystem& Of(Engine& engine);

    void ReadInput() override;

    // --- the current frame ---------------------------------------------------------------
    const std::vector<Touch>& Touches() const { return touches; }
    /// The touch of a finger id in this frame, or null.
    const Touch* FindTouch(int fingerId) const;
    float Axis(std::string_view axisName) const;
    bool KeyDown(Key key) const { return keys[Index(key)].down; }
    bool KeyHeld(Key key) const { return keys[Index(key)].held; }
    bool KeyUp(Key key) const { return keys[Index(key)].up; }
    /// True when the key went down this frame while Shift was held (Shift+Tab), however fast
    /// Shift was let go again.
    bool KeyDownWithShift(Key key) const { return keys[Index(key)].down && keys[Index(key)].shifted; }
    /// Takes this frame's press of `key` away, so that nothing later in the frame sees it go
    /// down: a screen drawn over the game that handled the key (a service's own screen).
    void ConsumeKeyDown(Key key) { keys[Index(key)].down = false; }
    bool WindowEventThisFrame(WindowEvent event) const {
        return windowEvents[static_cast<std::size_t>(event)];
    }

    // --- injection (scripts, the autopilot, tests); effective at the next ReadInput -------
    /// The first finger (the one the mouse drives) goes down at a screen pixel position.
    void InjectTouchDown(Vec2 screenPx);
    void InjectTouchMove(Vec2 screenPx);
    void InjectTouchUp();
    /// Another finger of a touch screen, told apart by `finger` (any number ≥ 0), exactly as
    /// the touch screen's events would come.
    void InjectFingerDown(std::int64_t finger, Vec2 screenPx);
    void InjectFingerMove(std::int64_t finger, Vec2 screenPx);
    void InjectFingerUp(std::int64_t finger);
    /// Presses the key for one frame: down at the next ReadInput, up at the one after.
    void InjectKeyDown(Key key);
    void SetKeyHeld(Key key, bool held);
    /// Holds the "Horizontal" axis at a value (clamped to −1..1) until cleared with nullopt.
    void SetAxisOverride(std::optional<float> value);
    /// What the window system would report about the window.
    void InjectWindowEvent(WindowEvent event);

    // --- replays ---------------------------------------------------------------------------
    /// What this frame's reading gave the game (after ReadInput).
    void CaptureFrame(InputFrame& frame) const;
    /// From now on ReadInput takes neither devices nor injected events: each frame's input is
    /// the one given to `PlayFrame`, which a replay calls after ReadInput.
    void SetPlayback(bool on) { playback = on; }
    bool Playback() const { return playback; }
    /// Puts a recorded frame's input in place of this frame's, with the `window` trace events
    /// its window events wrote when they were read.
    void PlayFrame(const InputFrame& frame);

private:
    static constexpr int kKeyCount = static_cast<int>(Key::F11) + 1;
    static constexpr std::int64_t kPrimaryPointer = -1;  // the mouse and injected touches

    static constexpr int kWindowEventCount = static_cast<int>(WindowEvent::Restore) + 1;

    enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Window };
    struct Event {
        EventKind kind;
        std::int64_t source = kPrimaryPointer;  // SDL finger id for real touches
        Vec2 position;
        Key key = Key::Back;
        WindowEvent window = WindowEvent::Focus;
        bool oneFrame = false;  // a key press whose release follows in the next frame
    };
    struct KeyState {
        bool held = false;
        bool down = false;
        bool up = false;
        bool shifted = false;  // Shift was held when it went down
    };
    struct Finger {
        std::int64_t source;
        bool began = false;  // went down this frame
        bool moved = false;
        bool ended = false;
    };

    static int Index(Key key) { return static_cast<int>(key); }
    void BeginFrame();
    /// Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& e);
    static bool IsPointerEvent(EventKind kind);
    /// Bounds the events of one held pointer that wait for the next frame.
    void CoalescePending(std::int64_t source);
    /// Takes what SDL held at the start of the frame (quits first), moves coalesced per pointer.
    void DrainDevices();
    /// Starts SDL's game controllers; once, at the second frame.
    void StartControllers();
    /// Queues a move of `source`, folded into its previous move when nothing came between.
    void PushMove(std::int64_t source, Vec2 position);
    int FreeFingerId() const;

    bool readDevices;
    bool playback = false;
    std::vector<Event> pending;
    std::vector<Event> nextFrame;           // the releases of one-frame key presses
    std::vector<Event> frameQueue;          // this frame's events (storage kept)
    std::vector<std::int64_t> heldSources;  // pointers held back this frame (storage kept)
    std::vector<Touch> touches;
    std::vector<Finger> fingers;  // parallel to touches
    std::array<KeyState, kKeyCount> keys{};
    std::array<bool, kWindowEventCount> windowEvents{};
    std::vector<WindowEvent> windowOrder;  // this frame's, in order (storage kept)
    float stickAxis = 0.0f;
    std::optional<float> axisOverride;
    std::vector<void*> controllers;  // SDL_GameController handles
    int drained = 0;                 // frames whose device events were taken, up to 1
    bool controllersAsked = false;
    bool controllersStarted = false;
    bool mouseLeftHeld = false;     // as the mouse's events last said
    std::uint32_t mouseWindow = 0;  // the SDL window they came from
};
