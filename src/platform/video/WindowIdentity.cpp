#include "platform/video/WindowIdentity.h"

#include <cstdlib>

#include "platform/video/Video.h"

namespace {
constexpr const char* kWaylandAppIdVariable = "SDL_VIDEO_WAYLAND_WMCLASS";
}  // namespace

WindowIdentity::AppIdDuringStart::AppIdDuringStart(const std::string& appId) {
    if (appId.empty() || std::getenv(kWaylandAppIdVariable) != nullptr) return;
    set = ::setenv(kWaylandAppIdVariable, appId.c_str(), 1) == 0;
}

WindowIdentity::AppIdDuringStart::~AppIdDuringStart() {
    // The programs the game starts (a browser for a link) get the player's environment.
    if (set) ::unsetenv(kWaylandAppIdVariable);
}

void WindowIdentity::SetIcon(SDL_Window* window, const VideoConfig& config) {
    if (!config.drawIcon) return;
    std::vector<std::uint32_t> pixels = config.drawIcon(kIconSize);
    if (pixels.size() != static_cast<std::size_t>(kIconSize) * kIconSize) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                           kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);  // copied into the window's property at once
    SDL_FreeSurface(icon);
}
