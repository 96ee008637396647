#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/video/Screen.h"

class Painter;
class VideoTarget;

/// How the picture is shown.
struct VideoConfig {
    /// The name of the file, in the data folder, that keeps the window's place.
    static constexpr const char* kPlacementFileName = "window.txt";

    bool headless = false;  ///< draw into an off-screen software surface instead of a window
    int width = 540;        ///< picture size in pixels (the window's size when it opens)
    int height = 960;
    bool vsync = true;
    /// Headless only: draw every frame. Off by default: a headless run draws when a picture
    /// is asked for (a screenshot), which shows the same as drawing every frame would.
    bool drawEveryFrame = false;
    /// A window: its size was asked for; otherwise the window takes the largest size of the
    /// picture's shape, up to the picture's, that fits the display with its frame.
    bool sizeGiven = false;
    /// A window: the file that keeps its size, place and full screen between runs (empty:
    /// none), and whether this run may write it.
    std::filesystem::path placementFile;
    bool savePlacement = false;
    /// A window: its icon, `size` × `size` pixels 0xAARRGGBB (none when empty).
    std::function<std::vector<std::uint32_t>(int size)> drawIcon;
    /// A window: the name of the game's desktop entry, its app id on Wayland.
    std::string appId;
};

/// The engine-wide video: a window (or a headless surface), the drawing of the current scene
/// (world sprites and texts by the main camera, then the UI canvases) and screenshots.
/// A resized window shows the picture scaled uniformly and letterboxed, so the picture keeps
/// the size in pixels it started with; F11 toggles full screen (see `InputSystem`).
class VideoSystem final : public EngineSystem {
public:
    explicit VideoSystem(std::unique_ptr<VideoTarget> target, const VideoConfig& config);
    ~VideoSystem() override;

    /// The picture's size in pixels (what `Screen` reports).
    int Width() const { return width; }
    int Height() const { return height; }
    bool Headless() const { return config.headless; }

    /// Frames a second a window is paced to when the display does not say its refresh rate.
    static constexpr int kDefaultRefreshRate = 60;

    /// Draws the current scene (a window every frame it can be seen; headless when
    /// `drawEveryFrame`).
    void Draw() override;
    /// Shows what Draw drew (a window's present).
    void EndFrame() override;

    /// Draws the current scene now, without showing it.
    void DrawNow();
    /// The current scene drawn now, as rows of RGB bytes from the top left, `w` × `h` = the
    /// picture's size.
    bool CaptureRgb(std::vector<unsigned char>& rgb, int& w, int& h);
    /// Writes a PNG of the picture (its size in pixels) through a temporary file and a rename.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error);

    void ToggleFullscreen();
    /// Whether the picture cannot be seen (a minimised or hidden window): nothing is drawn.
    bool Hidden() const;
    /// The display's refresh interval in seconds (60 Hz when unknown); 0 headless.
    double FrameInterval() const;
    /// Whether presenting waits for the display's vertical blank, which paces the frames.
    bool Vsync() const;
    /// A point in window coordinates (as mouse events give them) in picture pixels.
    Vec2 WindowToScreen(Vec2 windowPoint) const;
    /// A point given as fractions of the window (as touch events give them) in picture pixels.
    Vec2 NormalizedToScreen(Vec2 normalized) const;

    /// The drawing layer (engine-internal).
    Painter& GetPainter() { return *painter; }
    /// Whether frames are drawn at all (on by default): a benchmark fast-forwarding a game in
    /// a window turns it off until the part it measures.
    void SetDrawing(bool on) { drawing = on; }
    /// Whether moving bodies are drawn between physics steps (on by default; drawing only).
    void InterpolateMotion(bool on) { interpolate = on; }

private:
    std::unique_ptr<VideoTarget> target;
    std::unique_ptr<Painter> painter;
    VideoConfig config;
    int width;
    int height;
    bool drewThisFrame = false;
    bool interpolate = true;
    bool drawing = true;
};

/// Opens the window, or the headless surface. Returns null with a one-line `error` when
/// there is no display (the caller should suggest `--headless`) or the size is unusable.
std::unique_ptr<VideoSystem> CreateVideo(const VideoConfig& config, std::string* error);
