/*
 * Draws the current scene into a window or an off-screen surface, shows it, and reads it back as
 * RGB bytes for screenshots. Draw decides whether a frame is due and records that in
 * drewThisFrame; EndFrame presents on that flag alone, so Draw has to come first in a frame. A
 * capture goes straight to DrawNow and so skips those conditions. The picture keeps the configured
 * width and height while the output may change size, so the target's Transform is asked anew for
 * drawing, for capturing and for turning pointer positions into picture coordinates.
 */
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Painter.h"
#include "platform/video/Png.h"
#include "platform/video/SceneDrawer.h"
#include "platform/video/Video.h"
#include "platform/video/VideoTarget.h"

namespace {
// The error text in CreateVideo spells this limit out as 8192x8192, so the two change together.
constexpr int kMaxSide = 8192;
}  // namespace

// Needs a target that is not null. The painter is built from the target's renderer, and members
// start in the order the class declares them, not the order of this list, so target has to be
// declared before painter.
VideoSystem::VideoSystem(std::unique_ptr<VideoTarget> videoTarget, const VideoConfig& videoConfig)
    : target(std::move(videoTarget)),
      painter(std::make_unique<Painter>(target->Renderer())),
      config(videoConfig),
      width(videoConfig.width),
      height(videoConfig.height) {}

VideoSystem::~VideoSystem() {
    painter.reset();  // its textures belong to the target's renderer
    target.reset();
}

void VideoSystem::Draw() {
    // Cleared before the early returns, so that a skipped frame leaves EndFrame nothing to
    // present.
    drewThisFrame = false;
    if (!drawing || (config.headless && !config.drawEveryFrame)) return;
    if (target->Hidden()) return;
    DrawNow();
    drewThisFrame = true;
}

void VideoSystem::EndFrame() {
    if (drewThisFrame) target->Present();
}

void VideoSystem::DrawNow() {
    painter->BeginFrame(target->Transform(width, height), width, height);
    if (Engine::HasCurrent()) {
        // Moving bodies are drawn between the last two physics steps, where the frame's time
        // falls, so frames at another rate than the steps show steady motion; the simulation
        // gets its own places back before anything else runs.
        Engine& engine = Engine::Current();
        Scene& scene = engine.CurrentScene();
        // Null when interpolation is off or the scene has no physics; the bodies are then drawn
        // where the simulation has them, and there is nothing to undo.
        PhysicsWorld* physics = interpolate ? scene.FindSystem<PhysicsWorld>() : nullptr;
        if (physics != nullptr) physics->PoseForDrawing(engine.GetClock().StepFraction());
        SceneDrawer::Draw(scene, *painter);
        if (physics != nullptr) physics->UndoDrawingPoses();
    }
    painter->EndFrame();
}

// Gives tightly packed rows, three bytes a pixel, at the picture's own size whatever the window's.
// It draws again first because SDL does not keep the back buffer's content after a present. On
// failure rgb, w and h are left as they were.
bool VideoSystem::CaptureRgb(std::vector<unsigned char>& rgb, int& w, int& h) {
    DrawNow();
    const OutputTransform t = target->Transform(width, height);
    // The picture's rectangle within the output, without the letterbox bars: 540x960 at scale 1.5
    // is read as 810x1440. Each side is at least 1, which the clamps further down rely on.
    const SDL_Rect area{static_cast<int>(std::lround(t.offsetX)), static_cast<int>(std::lround(t.offsetY)),
                        std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * t.scale))),
                        std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * t.scale)))};
    std::vector<unsigned char> read(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 3);
    SDL_RenderSetClipRect(target->Renderer(), nullptr);
    if (SDL_RenderReadPixels(target->Renderer(), &area, SDL_PIXELFORMAT_RGB24, read.data(), area.w * 3) != 0)
        return false;
    w = width;
    h = height;
    if (area.w == width && area.h == height) {
        rgb = std::move(read);
        return true;
    }
    // A scaled window: average the output pixels that cover each picture pixel.
    rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
    // Output pixels for each picture pixel; below 1 when the window is smaller than the picture.
    const float fx = static_cast<float>(area.w) / static_cast<float>(w),
                fy = static_cast<float>(area.h) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        // Rows y0 up to but not including y1 cover picture row y, and there is at least one. With
        // fy 1.5, row 0 takes output row 0 and row 1 takes rows 1 and 2; with fy 0.5, rows 0 and 1
        // both take output row 0. Holding y0 to area.h - 1 keeps the clamp's lower bound within
        // its upper one.
        const int y0 = std::min(area.h - 1, static_cast<int>(static_cast<float>(y) * fy));
        const int y1 = std::clamp(static_cast<int>(static_cast<float>(y + 1) * fy), y0 + 1, area.h);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(area.w - 1, static_cast<int>(static_cast<float>(x) * fx));
            const int x1 = std::clamp(static_cast<int>(static_cast<float>(x + 1) * fx), x0 + 1, area.w);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const unsigned char* p =
                        &read[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(area.w) +
                               static_cast<std::size_t>(sx)) *
                              3];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            // At least 1, since both spans hold a pixel; the division below rounds down, so 255
            // and 254 average to 254.
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(x)) *
                                      3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(sum[c] / n);
        }
    }
    return true;
}

// The PNG is complete in memory before the file is touched, so a failed capture or encoding leaves
// an earlier file alone. The error pointer may be null.
bool VideoSystem::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!CaptureRgb(rgb, w, h)) {
        if (error) *error = std::string("cannot read the picture back: ") + SDL_GetError();
        return false;
    }
    std::string png;
    if (!Png::EncodeRgb(rgb.data(), w, h, png)) {
        if (error) *error = "cannot encode the picture as PNG";
        return false;
    }
    std::string why;
    if (!SafeFile::WriteAtomically(file, png, &why)) {
        if (error)
            *error = "cannot write " + file.string() + ": " + why +
                     "; check that the folder exists and is writable";
        return false;
    }
    return true;
}

void VideoSystem::ToggleFullscreen() {
    target->ToggleFullscreen();
}

bool VideoSystem::Hidden() const {
    return target->Hidden();
}

bool VideoSystem::Vsync() const {
    return target->Vsync();
}

// Seconds between frames: 60 Hz gives about 0.0167. A rate of 0, which targets report when they
// know none, falls back to the default and so never divides by zero.
double VideoSystem::FrameInterval() const {
    if (config.headless) return 0.0;
    const int hz = target->RefreshRate();
    return 1.0 / static_cast<double>(hz > 0 ? hz : kDefaultRefreshRate);
}

// Goes by way of output pixels because the transform is expressed in them: in a window 540 points
// wide with 1080 output pixels, x 100 becomes 200 before the picture's offset and scale are taken
// out.
Vec2 VideoSystem::WindowToScreen(Vec2 windowPoint) const {
    const OutputTransform t = target->Transform(width, height);
    const Vec2 out = target->WindowToOutput(windowPoint);
    return {t.PictureX(out.x), t.PictureY(out.y)};
}

Vec2 VideoSystem::NormalizedToScreen(Vec2 normalized) const {
    const OutputTransform t = target->Transform(width, height);
    const Vec2 out = target->NormalizedToOutput(normalized);
    return {t.PictureX(out.x), t.PictureY(out.y)};
}

std::unique_ptr<VideoSystem> CreateVideo(const VideoConfig& config, std::string* error) {
    // Both bounds are allowed sizes. The check comes before a target is opened, so a refusal has
    // nothing to close.
    if (config.width < 16 || config.height < 16 || config.width > kMaxSide || config.height > kMaxSide) {
        if (error) {
            *error = "window size " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                     " is unusable; give a size from 16x16 to 8192x8192, for example --window 540x960";
        }
        return nullptr;
    }
    std::unique_ptr<VideoTarget> target =
        config.headless ? VideoTarget::OpenSurface(config, error) : VideoTarget::OpenWindow(config, error);
    if (!target) return nullptr;
    return std::make_unique<VideoSystem>(std::move(target), config);
}
