#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

/// What the game asks of an X server beyond what SDL does, so that a flood of pointer events
/// cannot hold a frame up: SDL reads every event the server has sent before it returns from
/// a pump, and a pointer that sends events faster than they are read would keep it reading.
/// Everything here does nothing on other window systems.
namespace X11Events {
/// Set up once the window exists. Asks the server for fewer of the events a pointer floods
/// with: no screen-wide raw pointer events (SDL 2.26 asks for them; it needs them only for a
/// relative mouse, which the game never uses), no XInput 2 motion on the window (SDL asks for
/// it beside the touch events; every motion would come, uncoalesced), no keymap notices (SDL
/// answers each with two round trips to the server), no crossing notices (one round trip
/// each), no pointer grab of SDL's own while a button is held, and motion hints on the window: after
/// one motion event the server sends no more until it is asked where the pointer is
/// (QueryPointer) or a button changes. Returns whether the window's moves come as hints.
bool CoalescePointerMotion(SDL_Window* window);
/// True once CoalescePointerMotion has turned hints on: an SDL mouse motion then only says
/// that the pointer moved, and QueryPointer says where to.
bool MotionHinted();

/// Stops the server sending the window pointer events (motion, buttons, crossings, XInput 2)
/// until ResumePointer; keys and the window's own events still come. For a pump that has
/// spent its frame's budget: what the server had sent by then is still read, nothing more.
/// True when they were on and are now stopped.
bool PausePointer();
/// Asks for the window's pointer events again after PausePointer; true when they had been
/// stopped (the pointer's state is then to be asked with QueryPointer: what happened between
/// was never sent).
bool ResumePointer();

/// Calls `lost` when the connection to the X server breaks (the server ended): nothing more
/// can be drawn or read, and Xlib ends the program once `lost` returns, so `lost` says why and
/// finishes the run's files. Takes effect with the first window.
void OnConnectionLost(void (*lost)());

struct Pointer {
    int x = 0;  ///< window pixels
    int y = 0;
    bool leftHeld = false;
};
/// Where the pointer is now, asked of the server (a round trip); this also lets the next
/// motion hint come. Nullopt when the window is not on X11 or the pointer is on another screen.
std::optional<Pointer> QueryPointer(std::uint32_t windowId);
}  // namespace X11Events
