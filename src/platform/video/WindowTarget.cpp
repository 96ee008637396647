#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/video/HeldErrors.h"
#include "platform/video/StartEnvironment.h"
#include "platform/video/Video.h"
#include "platform/video/VideoTarget.h"
#include "platform/video/WindowIdentity.h"
#include "platform/video/WindowPlacement.h"
#include "platform/video/X11Events.h"

namespace {
constexpr const char* kTitle = "Corvella";

/// A desktop window; the picture is scaled uniformly into it and letterboxed.
class WindowTarget final : public VideoTarget {
public:
    WindowTarget(SDL_Window* w, SDL_Renderer* r, WindowPlacement where)
        : window(w), renderer(r), placement(std::move(where)) {}
    ~WindowTarget() override {
        placement.Save(window);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Renderer* Renderer() const override { return renderer; }
    OutputTransform Transform(int pictureWidth, int pictureHeight) const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return OutputTransform::Letterbox(w, h, pictureWidth, pictureHeight);
    }
    void Present() override {
        SDL_RenderPresent(renderer);
        placement.Follow(window);
    }
    bool Hidden() const override {
        return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }
    bool Vsync() const override {
        // The software renderer lists vsync among its flags but presents at once.
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    int RefreshRate() const override {
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return mode.refresh_rate;
        return 0;
    }
    void ToggleFullscreen() override {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Vec2 WindowToOutput(Vec2 p) const override {
        // On high-density displays the output has more pixels than the window has points.
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ww <= 0 || wh <= 0) return p;
        return {p.x * static_cast<float>(ow) / static_cast<float>(ww),
                p.y * static_cast<float>(oh) / static_cast<float>(wh)};
    }
    Vec2 NormalizedToOutput(Vec2 n) const override {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        return {n.x * static_cast<float>(ow), n.y * static_cast<float>(oh)};
    }

private:
    SDL_Window* window;
    SDL_Renderer* renderer;
    WindowPlacement placement;
};

/// Whether the machine has a graphics device that OpenGL could draw with: a kernel render
/// node or NVIDIA's own device. Without one, OpenGL is emulated on the processor.
bool HasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
}

/// Without a graphics device SDL's software renderer draws straight into the window: it
/// draws this game as fast as emulated OpenGL and starts far sooner (no OpenGL context to
/// build, no texture window in between), which keeps the first frame prompt. A renderer
/// named in SDL_RENDER_DRIVER is left to SDL.
bool DrawInSoftware() {
    return SDL_getenv("SDL_RENDER_DRIVER") == nullptr && !HasGraphicsDevice();
}
}  // namespace

std::unique_ptr<VideoTarget> VideoTarget::OpenWindow(const VideoConfig& config, std::string* error) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    const bool software = DrawInSoftware();
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool started = false;
    // What the drivers SDL tries say on stderr is held until the game has said its own line.
    HeldErrors libraries;
    {
        const StartEnvironment start(StartEnvironment::SessionBusFindable());
        const WindowIdentity::AppIdDuringStart appId(config.appId);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    // With no display SDL falls back to drivers that show nothing; a window there would be
    // a game nobody sees. Only a driver asked for by name is taken as meant.
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool invisible =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!started || (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr)) {
        const std::string said = HeldErrors::OneLine(libraries.Release());
        if (error) {
            *error = std::string("no display available (") +
                     (started ? "no X11 or Wayland display found" : SDL_GetError()) +
                     (said.empty() ? "" : "; the system said: " + said) + ")";
        }
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    WindowPlacement placement(config.placementFile, config.savePlacement, config.width, config.height,
                              config.sizeGiven);
    const DesktopRect opening = placement.Opening();
    SDL_Window* window = SDL_CreateWindow(kTitle, opening.x, opening.y, opening.w, opening.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        if (error) *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    X11Events::CoalescePointerMotion(window);
    WindowIdentity::SetIcon(window, config);
    placement.Opened(window);
    SDL_SetWindowMinimumSize(window, std::max(config.width / 4, 1), std::max(config.height / 4, 1));
    Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (config.vsync && !software) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        if (error) *error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<WindowTarget>(window, renderer, std::move(placement));
}
