#pragma once

struct SDL_Window;

/// What SDL asks of an X server beyond what the game needs.
namespace X11Events {
/// Stops the raw pointer events of the whole screen that SDL 2.26 asks for at start (it
/// needs them only for a relative mouse, which the game never uses): each pointer event
/// then reaches the game once instead of twice. Does nothing on other window systems.
void DropRawPointerEvents(SDL_Window* window);
}  // namespace X11Events
