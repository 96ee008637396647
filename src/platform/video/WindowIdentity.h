#pragma once

#include <SDL.h>

#include <optional>
#include <string>

struct VideoConfig;

/// Engine-internal: what tells the desktop which program a window is: its icon (on X11 the
/// window's `_NET_WM_ICON`) and, on Wayland, its app id, the name of its desktop entry.
namespace WindowIdentity {
/// The icon's size in pixels: window managers scale it for their title bars and switchers.
inline constexpr int kIconSize = 128;

/// Names the app id for Wayland's start (SDL reads it from SDL_VIDEO_WAYLAND_WMCLASS as its
/// video starts) unless the player's environment names one; the object puts the environment
/// back as it was when it goes.
class AppIdDuringStart {
public:
    explicit AppIdDuringStart(const std::string& appId);
    ~AppIdDuringStart();
    AppIdDuringStart(const AppIdDuringStart&) = delete;
    AppIdDuringStart& operator=(const AppIdDuringStart&) = delete;

private:
    bool set = false;
};

/// Gives the window the icon the configuration draws, if it draws one.
void SetIcon(SDL_Window* window, const VideoConfig& config);
}  // namespace WindowIdentity
