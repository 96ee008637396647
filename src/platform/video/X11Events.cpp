#include "platform/video/X11Events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

#include <vector>

namespace {
bool hints = false;
void (*connectionLost)() = nullptr;

int OnIoError(Display* /*display*/) {
    if (connectionLost != nullptr) connectionLost();
    return 0;
}

/// The window whose events are asked for, and the masks asked for when nothing is paused.
struct Asked {
    /// SDL's window, by id: SDL may make its X window anew (for OpenGL), and may close it.
    std::uint32_t sdlWindow = 0;
    Display* display = nullptr;
    Window window = 0;
    long coreMask = 0;
    /// The window's XInput 2 selection as SDL made it, less motion (one mask per device).
    std::vector<unsigned char> xiMask;
    int xiDevice = XIAllMasterDevices;
    bool paused = false;
} asked;

constexpr long kPointerMask = PointerMotionMask | PointerMotionHintMask | ButtonPressMask |
                              ButtonReleaseMask | ButtonMotionMask | EnterWindowMask | LeaveWindowMask;

bool X11Of(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

/// Whether the X window asked about is still SDL's window; when SDL has made it anew, the
/// new one is asked for the same; false when there is none any more.
bool StillAsked() {
    if (asked.display == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_Window* window = SDL_GetWindowFromID(asked.sdlWindow);
    if (!X11Of(window, info)) {
        asked = Asked{};
        return false;
    }
    if (info.info.x11.window != asked.window) return X11Events::CoalescePointerMotion(window);
    return true;
}

void SelectXi(const std::vector<unsigned char>& bits) {
    std::vector<unsigned char> copy = bits;
    if (copy.empty()) copy.resize(XIMaskLen(XI_LASTEVENT), 0);
    XIEventMask mask;
    mask.deviceid = asked.xiDevice;
    mask.mask_len = static_cast<int>(copy.size());
    mask.mask = copy.data();
    XISelectEvents(asked.display, asked.window, &mask, 1);
}
}  // namespace

namespace X11Events {
bool CoalescePointerMotion(SDL_Window* window) {
    hints = false;
    asked = Asked{};
    SDL_SysWMinfo info;
    if (!X11Of(window, info)) return false;
    Display* display = info.info.x11.display;
    XSetIOErrorHandler(OnIoError);
    // SDL grabs the pointer while a button is held (so a drag past the window's edge still
    // comes), and its grab asks for every motion, unhinted, past the window's own event mask
    // and past PausePointer. The button's own implicit grab already brings those motions, as
    // hints, to the window.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask raw;
    raw.deviceid = XIAllMasterDevices;
    raw.mask_len = sizeof none;
    raw.mask = none;
    XISelectEvents(display, DefaultRootWindow(display), &raw, 1);
    // What SDL asked of XInput 2 on the window, less motion: touches still come.
    int count = 0;
    if (XIEventMask* selected = XIGetSelectedEvents(display, info.info.x11.window, &count)) {
        for (int i = 0; i < count; ++i) {
            if (selected[i].deviceid != XIAllMasterDevices && selected[i].deviceid != XIAllDevices) continue;
            asked.xiDevice = selected[i].deviceid;
            asked.xiMask.assign(selected[i].mask, selected[i].mask + selected[i].mask_len);
            if (static_cast<int>(asked.xiMask.size()) > XI_Motion / 8)
                asked.xiMask[XI_Motion / 8] &= static_cast<unsigned char>(~(1 << (XI_Motion % 8)));
        }
        XFree(selected);
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    asked.sdlWindow = SDL_GetWindowID(window);
    asked.display = display;
    asked.window = info.info.x11.window;
    // No crossing events either: SDL answers each enter with a pointer ungrab and a round trip
    // to the server (XSync), and a pointer swept in and out of the window sends them as fast as
    // it moves. SDL learns the pointer is over the window from its motion and its buttons.
    asked.coreMask = (attributes.your_event_mask | PointerMotionHintMask) &
                     ~(KeymapStateMask | EnterWindowMask | LeaveWindowMask);
    if (!asked.xiMask.empty()) SelectXi(asked.xiMask);
    XSelectInput(display, asked.window, asked.coreMask);
    hints = true;
    return true;
}

void OnConnectionLost(void (*lost)()) {
    connectionLost = lost;
}

bool MotionHinted() {
    return hints;
}

bool PausePointer() {
    if (asked.paused || !StillAsked()) return false;
    asked.paused = true;
    XSelectInput(asked.display, asked.window, asked.coreMask & ~kPointerMask);
    if (!asked.xiMask.empty()) SelectXi({});
    // Out at once: the server stops making the window's pointer events from this request on.
    XFlush(asked.display);
    return true;
}

bool ResumePointer() {
    // Asked every frame: a window SDL has made anew gets the same requests.
    if (!StillAsked() || !asked.paused) return false;
    asked.paused = false;
    XSelectInput(asked.display, asked.window, asked.coreMask);
    if (!asked.xiMask.empty()) SelectXi(asked.xiMask);
    return true;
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
