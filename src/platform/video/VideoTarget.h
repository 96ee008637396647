#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Painter.h"

struct VideoConfig;

/// Engine-internal: where the picture is drawn, a window or an off-screen surface.
class VideoTarget {
public:
    VideoTarget() = default;
    VideoTarget(const VideoTarget&) = delete;
    VideoTarget& operator=(const VideoTarget&) = delete;
    virtual ~VideoTarget() = default;

    virtual SDL_Renderer* Renderer() const = 0;
    /// Where a picture of that size sits in the output now.
    virtual OutputTransform Transform(int pictureWidth, int pictureHeight) const = 0;
    virtual void Present() {}
    virtual void ToggleFullscreen() {}
    /// Window coordinates (as input events give them) in output pixels.
    virtual Vec2 WindowToOutput(Vec2 p) const { return p; }
    /// Fractions of the window in output pixels.
    virtual Vec2 NormalizedToOutput(Vec2 n) const = 0;

    static std::unique_ptr<VideoTarget> OpenWindow(const VideoConfig& config, std::string* error);
    static std::unique_ptr<VideoTarget> OpenSurface(const VideoConfig& config, std::string* error);
};
