// Drawing cost, in two parts.
//  1. 1,000 ball sprites of 8 colours drawn into a 540 × 960 software target twice per round:
//     through the engine's drawing layer (SpriteRenderer components, sorted, cached
//     pre-coloured textures, the camera's clear) and as a plain opaque SDL_RenderClear and the
//     same pre-coloured textured quads with raw SDL calls. Prints
//       sprites=1000 raw_ms=… layer_ms=… ratio=…
//     with the milliseconds per frame of each, on SDL's software renderer.
//  2. A real game played by the autopilot to level 100 and on, then a minute of frames run and
//     drawn, then the measured frames, at 540 × 960 and at 1080 × 1920: on SDL's software
//     renderer into an off-screen picture, and on OpenGL (Mesa's llvmpipe) in a window on an X
//     server of the benchmark's own with GLX:
//       renderer=R scene=late size=WxH level=… frames=… frame_ms_p50=… frame_ms_p95=…
//       draw_ms_p50=… uploads_per_frame=… draw_calls_per_frame=… textures_created=…
//       textures_created_after_minute1=… load=…
//     frame_ms: one whole frame with its drawing (on OpenGL, with its present and a read of one
//     pixel, which waits for the drawing); draw_ms: the drawing alone (software only: a
//     window draws inside the frame); uploads and draw calls: pictures written into textures
//     and drawing calls the painter gave the renderer, a frame; textures_created: made since
//     the drawing began, and of them after its first minute; load: the one-minute load average.
//   bench_draw [SEED] [--renderer software|opengl|both]
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "GameRig.h"
#include "Process.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/video/Video.h"

namespace {
constexpr int kSprites = 1000;
constexpr int kWarmUp = 30;
constexpr int kRounds = 400;
constexpr float kBallSize = 0.3f;  // world units; 28.8 pixels at the camera's size 5

const Color kColors[8] = {Color::Rgb8(255, 255, 255), Color::Rgb8(255, 224, 102), Color::Rgb8(105, 219, 124),
                          Color::Rgb8(250, 82, 82),   Color::Rgb8(34, 139, 230),  Color::Rgb8(132, 94, 247),
                          Color::Rgb8(255, 146, 43),  Color::Rgb8(240, 101, 149)};

/// A circle texture of `side` pixels, pre-coloured, with the same soft edge as the layer's.
SDL_Texture* RawCircle(SDL_Renderer* renderer, int side, float diameter, Color c) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side * side));
    const std::uint32_t rgb = PaintColor::Rgb(c);
    const float centre = static_cast<float>(side) * 0.5f, r = diameter * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre,
                        dy = static_cast<float>(y) + 0.5f - centre;
            const float cover = std::fmin(std::fmax(0.5f - (std::sqrt(dx * dx + dy * dy) - r), 0.0f), 1.0f);
            pixels[static_cast<std::size_t>(y * side + x)] =
                (static_cast<std::uint32_t>(cover * 255.0f + 0.5f) << 24) | rgb;
        }
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    SDL_UpdateTexture(t, nullptr, pixels.data(), side * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr int kLateLevel = 100;
constexpr long kMaxFramesToLate = 60L * 60 * 60;  // an hour of game time
constexpr int kLateFrames = 1800;
constexpr int kMinuteFrames = 3600;

double Load() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    double one = 0.0;
    if (f != nullptr) {
        if (std::fscanf(f, "%lf", &one) != 1) one = 0.0;
        std::fclose(f);
    }
    return one;
}

/// Part 2 at one size on one renderer; false when no game reached the late level.
bool LateScene(const std::string& renderer, int width, int height, std::uint64_t seed) {
    const bool window = renderer == "opengl";
    bench::GameRig rig({.width = width, .height = height, .seed = seed, .window = window});
    if (rig.Video() == nullptr) {
        std::fprintf(stderr, "bench_draw: no picture of %dx%d on %s\n", width, height, renderer.c_str());
        return false;
    }
    Painter& painter = rig.Video()->GetPainter();
    SDL_Renderer* sdl = painter.Renderer();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    if (renderer != (Painter::DrawsInSoftware(sdl) ? "software" : info.name)) {
        std::fprintf(stderr, "bench_draw: asked for %s, SDL gave %s\n", renderer.c_str(), info.name);
        return false;
    }
    rig.Video()->SetDrawing(false);  // a window draws every frame; not on the way there
    if (!rig.PlayUntilLevel(kLateLevel, kMaxFramesToLate)) {
        std::fprintf(stderr, "bench_draw: seed %llu reached no level %d in an hour of play\n",
                     static_cast<unsigned long long>(seed), kLateLevel);
        return false;
    }
    rig.Video()->SetDrawing(true);
    // Headless, the drawing is timed by itself; in a window the frame drew already and one
    // pixel read back waits for the renderer to finish it.
    auto finishDrawing = [&] {
        if (!window) {
            rig.Draw();
            SDL_RenderFlush(sdl);
        } else {
            std::uint32_t pixel = 0;
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        }
    };
    auto frame = [&] {
        rig.Frame();
        finishDrawing();
    };
    const PaintCounts atStart = painter.Counts();
    for (int i = 0; i < kMinuteFrames; ++i) frame();
    const PaintCounts afterMinute = painter.Counts();
    std::vector<double> frameMs, drawMs;
    for (int i = 0; i < kLateFrames; ++i) {
        const double t0 = bench::NowUs();
        rig.Frame();
        const double t1 = bench::NowUs();
        finishDrawing();
        const double t2 = bench::NowUs();
        frameMs.push_back((t2 - t0) / 1000.0);
        drawMs.push_back((t2 - t1) / 1000.0);
    }
    const PaintCounts end = painter.Counts();
    const double frames = static_cast<double>(kLateFrames);
    std::printf(
        "renderer=%s scene=late size=%dx%d level=%d frames=%d frame_ms_p50=%.2f frame_ms_p95=%.2f "
        "draw_ms_p50=%.2f uploads_per_frame=%.3f draw_calls_per_frame=%.1f textures_created=%zu "
        "textures_created_after_minute1=%zu load=%.2f\n",
        renderer.c_str(), width, height, bench::GameRig::Level(), kLateFrames, bench::Percentile(frameMs, 50),
        bench::Percentile(frameMs, 95), window ? 0.0 : bench::Percentile(drawMs, 50),
        static_cast<double>(end.uploads - afterMinute.uploads) / frames,
        static_cast<double>(end.calls - afterMinute.calls) / frames,
        end.texturesCreated - atStart.texturesCreated, end.texturesCreated - afterMinute.texturesCreated,
        Load());
    std::fflush(stdout);
    return true;
}

/// Part 1; prints its line.
void Sprites() {
    Engine engine;
    std::string error;
    std::unique_ptr<VideoSystem> made = CreateVideo({.headless = true, .width = 540, .height = 960}, &error);
    if (!made) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        std::exit(1);
    }
    VideoSystem& video = engine.AddSystem(std::move(made));
    SDL_Renderer* renderer = video.GetPainter().Renderer();
    Scene& scene = engine.CurrentScene();
    GameObject& cam = scene.CreateObject("Main Camera");
    auto* camera = cam.AddComponent<Camera>();
    camera->backgroundColor = Color::Rgb8(76, 110, 245);

    // The same places for both: a fixed sequence over the picture.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const WorldView view = camera->View();
    const float diameterPx = kBallSize * view.pixelsPerUnit;
    const int side = Painter::SizeStep(diameterPx) + 2;  // the layer's texture: size plus a soft edge
    struct Quad {
        SDL_Rect dst;
        int color;
    };
    std::vector<Quad> quads;
    GameObject& balls = scene.CreateObject("Balls");
    for (int i = 0; i < kSprites; ++i) {
        const Vec3 p{(next() - 0.5f) * 5.4f, (next() - 0.5f) * 9.6f, 0.0f};
        GameObject& ball = scene.CreateObject("Ball", &balls);
        ball.SetPosition(p);
        auto* r = ball.AddComponent<SpriteRenderer>();
        r->shape = SpriteShape::Circle;
        r->size = {kBallSize, kBallSize};
        r->color = kColors[i % 8];
        const Vec2 c = view.ToScreen(p);
        quads.push_back({{static_cast<int>(std::lround(c.x - side * 0.5f)),
                          static_cast<int>(std::lround(c.y - side * 0.5f)), side, side},
                         i % 8});
    }
    SDL_Texture* raw[8];
    for (int c = 0; c < 8; ++c) raw[c] = RawCircle(renderer, side, diameterPx, kColors[c]);

    auto drawRaw = [&] {
        SDL_SetRenderDrawColor(renderer, 76, 110, 245, 255);
        SDL_RenderClear(renderer);
        for (const Quad& q : quads) SDL_RenderCopy(renderer, raw[q.color], nullptr, &q.dst);
        SDL_RenderFlush(renderer);
    };
    auto drawLayer = [&] {
        video.DrawNow();
        SDL_RenderFlush(renderer);
    };

    for (int i = 0; i < kWarmUp; ++i) {
        drawRaw();
        drawLayer();
    }
    std::chrono::steady_clock::duration rawTime{}, layerTime{};
    for (int i = 0; i < kRounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        drawRaw();
        auto t1 = std::chrono::steady_clock::now();
        drawLayer();
        auto t2 = std::chrono::steady_clock::now();
        rawTime += t1 - t0;
        layerTime += t2 - t1;
    }
    for (SDL_Texture* t : raw) SDL_DestroyTexture(t);
    const double rawMs = Ms(rawTime) / kRounds, layerMs = Ms(layerTime) / kRounds;
    std::printf("renderer=software sprites=%d raw_ms=%.3f layer_ms=%.3f ratio=%.3f load=%.2f\n", kSprites,
                rawMs, layerMs, layerMs / rawMs, Load());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 7;
    std::vector<std::string> renderers{"software", "opengl"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--renderer" && i + 1 < argc) {
            const std::string r = argv[++i];
            if (r != "software" && r != "opengl" && r != "both") {
                std::fprintf(stderr, "usage: bench_draw [SEED] [--renderer software|opengl|both]\n");
                return 2;
            }
            renderers =
                r == "both" ? std::vector<std::string>{"software", "opengl"} : std::vector<std::string>{r};
        } else {
            seed = std::strtoull(a.c_str(), nullptr, 10);
        }
    }
    Sprites();
    bool ok = true;
    std::unique_ptr<bench::Xvfb> xvfb;
    for (const std::string& renderer : renderers) {
        if (renderer == "opengl") {
            // OpenGL in a window on an X server of the benchmark's own, Mesa drawing on the processor.
            xvfb = std::make_unique<bench::Xvfb>("1200x2000x24");
            if (!xvfb->Running()) {
                std::fprintf(stderr, "bench_draw: no X server could be started (is xvfb installed?)\n");
                ok = false;
                continue;
            }
            setenv("DISPLAY", xvfb->Display().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", "opengl", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        }
        for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            ok = LateScene(renderer, w, h, seed) && ok;
        }
    }
    return ok ? 0 : 1;
}
