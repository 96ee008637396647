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
    /// Whether the picture cannot be seen: a minimised or hidden window.
    virtual bool Hidden() const { return false; }
    /// Whether presenting waits for the display's vertical blank.
    virtual bool Vsync() const { return false; }
    /// The display's refresh rate in Hz, 0 when unknown.
    virtual int RefreshRate() const { return 0; }
    /// Window coordinates (as input events give them) in output pixels.
    virtual Vec2 WindowToOutput(Vec2 p) const { return p; }
    /// Fractions of the window in output pixels.
    virtual Vec2 NormalizedToOutput(Vec2 n) const = 0;

    static std::unique_ptr<VideoTarget> OpenWindow(const VideoConfig& config, std::string* error);
    static std::unique_ptr<VideoTarget> OpenSurface(const VideoConfig& config, std::string* error);
};
