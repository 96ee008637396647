/*
 * Switches an X11 window to hinted pointer motion and asks the server for the pointer on request.
 * CoalescePointerMotion keeps its outcome in a single flag, not one per window, which MotionHinted
 * reads. QueryPointer does not look at that flag.
 */
#include "platform/video/X11Events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

namespace {
bool hints = false;

bool X11Of(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL checks this version before it fills the struct, so it has to be set first.
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

namespace X11Events {
bool CoalescePointerMotion(SDL_Window* window) {
    // Cleared first, so an early return leaves no true from an earlier window.
    hints = false;
    SDL_SysWMinfo info;
    if (!X11Of(window, info)) return false;
    Display* display = info.info.x11.display;
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask raw;
    raw.deviceid = XIAllMasterDevices;
    raw.mask_len = sizeof none;
    raw.mask = none;
    XISelectEvents(display, DefaultRootWindow(display), &raw, 1);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    // XSelectInput replaces this client's whole mask for the window; the hint bit alone would end
    // the events already selected.
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask | PointerMotionHintMask);
    hints = true;
    return true;
}

bool MotionHinted() {
    return hints;
}

std::optional<Pointer> QueryPointer(std::uint32_t windowId) {
    SDL_SysWMinfo info;
    if (!X11Of(SDL_GetWindowFromID(windowId), info)) return std::nullopt;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    Pointer p;
    unsigned int buttons = 0;
    if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &p.x, &p.y,
                      &buttons) == False) {
        return std::nullopt;
    }
    p.leftHeld = (buttons & Button1Mask) != 0;
    return p;
}
}  // namespace X11Events
