/*
 * Makes a picture in memory instead of a window: OpenSurface creates a surface of the configured
 * size, then a software renderer that draws into it, and the returned target owns both and takes
 * its output size from the surface.
 */
#include <algorithm>

#include "platform/video/Video.h"
#include "platform/video/VideoTarget.h"

namespace {
/// The headless target: a software renderer drawing into a surface of the picture's size.
class SurfaceTarget final : public VideoTarget {
public:
    SurfaceTarget(SDL_Surface* s, SDL_Renderer* r) : surface(s), renderer(r) {}
    ~SurfaceTarget() override {
        // The renderer goes first because it draws into the surface.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Renderer* Renderer() const override { return renderer; }
    OutputTransform Transform(int pictureWidth, int pictureHeight) const override {
        return OutputTransform::Letterbox(surface->w, surface->h, pictureWidth, pictureHeight);
    }
    // On a 540 × 960 surface, {0.5, 0.25} gives {270, 240}.
    Vec2 NormalizedToOutput(Vec2 n) const override {
        return {n.x * static_cast<float>(surface->w), n.y * static_cast<float>(surface->h)};
    }

private:
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};
}  // namespace

std::unique_ptr<VideoTarget> VideoTarget::OpenSurface(const VideoConfig& config, std::string* error) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, config.width, config.height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        if (error) *error = std::string("cannot make an off-screen picture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        // The error text is copied before the surface is freed, as a later SDL call may replace
        // it.
        if (error) *error = std::string("cannot draw off screen: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SurfaceTarget>(surface, renderer);
}
