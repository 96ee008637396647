#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

/// What the game asks of an X server beyond what SDL does, so that a flood of pointer events
/// cannot hold a frame up: SDL reads every event the server has sent before it returns from
/// a pump, and a pointer that sends events faster than they are read would keep it reading.
/// Everything here does nothing on other window systems.
namespace X11Events {
/// Set up once the window exists. Turns off the screen-wide raw pointer events SDL 2.26 asks
/// for (it needs them only for a relative mouse, which the game never uses), and asks the
/// server for motion hints on the window: after one motion event the server sends no more
/// until it is asked where the pointer is (QueryPointer) or a button changes. Returns whether
/// the window's moves come as hints from now on.
bool CoalescePointerMotion(SDL_Window* window);
/// True once CoalescePointerMotion has turned hints on: an SDL mouse motion then only says
/// that the pointer moved, and QueryPointer says where to.
bool MotionHinted();

struct Pointer {
    int x = 0;  ///< window pixels
    int y = 0;
    bool leftHeld = false;
};
/// Where the pointer is now, asked of the server (a round trip); this also lets the next
/// motion hint come. Nullopt when the window is not on X11 or the pointer is on another screen.
std::optional<Pointer> QueryPointer(std::uint32_t windowId);
}  // namespace X11Events
