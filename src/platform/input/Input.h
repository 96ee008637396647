#pragma once

#include <optional>
#include <string_view>

#include "platform/Math.h"

/// Where a touch is in its life during the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen (the mouse counts as finger 0 while its left button is held).
struct Touch {
    int fingerId = 0;
    /// Screen pixels, origin at the top left of the picture, y growing downwards (the same
    /// pixels as `Screen::width()` × `Screen::height()` and `Camera::ScreenToWorldPoint`).
    Vec2 position;
    Vec2 deltaPosition;  ///< movement since the previous frame, in the same pixels
    TouchPhase phase = TouchPhase::Began;

    bool operator==(const Touch&) const = default;
};

/// Keys the game reads. `Back` is Escape on a keyboard and the back key of a phone (and B on
/// a game controller); a controller's A is `Enter` and its d-pad the four arrows. `F11` stays
/// last.
enum class Key { Back, Left, Right, Up, Down, A, D, Space, Enter, Tab, Shift, F11 };

/// What the window system tells the game about its window.
enum class WindowEvent { Blur, Focus, Minimize, Restore };

/// The input of the current frame, read through the current engine's `InputSystem`. With no
/// input system there are no touches, no keys and every axis is 0.
namespace Input {
/// The axis driven by the arrow keys, A/D and a game controller's left stick.
inline constexpr std::string_view kHorizontal = "Horizontal";

int touchCount();
/// The touch at `index` (0 to touchCount() − 1) in the order the fingers went down; a default
/// touch when the index is out of range.
Touch GetTouch(int index);
/// −1 to 1; 0 for an unknown axis name.
float GetAxis(std::string_view axisName);
/// True in the frame the key went down.
bool GetKeyDown(Key key);
/// True while the key is held.
bool GetKey(Key key);
/// True in the frame the key was released.
bool GetKeyUp(Key key);

/// True in the frame the window system reported `event` (it lost or got the focus, was
/// minimised or restored).
bool GetWindowEvent(WindowEvent event);

/// The key of a script name: "back", "left", "right", "up", "down", "a", "d", "space",
/// "enter", "tab", "shift", "f11"; nullopt for any other name.
std::optional<Key> KeyFromName(std::string_view name);
/// The window event of a script name: "blur", "focus", "minimize", "restore".
std::optional<WindowEvent> WindowEventFromName(std::string_view name);
/// The script name of a window event.
std::string_view WindowEventName(WindowEvent event);
}  // namespace Input
