#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/video/Letterbox.h"

namespace {
constexpr int kW = 64;
constexpr int kH = 96;

/// A software renderer on an off-screen surface, as headless runs draw.
struct Canvas {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    explicit Canvas(int w = kW, int h = kH)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    /// Every byte of the surface, the unused fourth of each pixel included.
    std::vector<std::uint32_t> Bytes() const {
        const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) out.push_back(p[y * surface->pitch / 4 + x]);
        return out;
    }
    /// The colours of the pixels.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> out = Bytes();
        for (std::uint32_t& p : out) p &= 0xFFFFFFu;
        return out;
    }
};

void Frame(Painter& painter) {
    painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH);
}

void BlendFill(SDL_Renderer* r, const SDL_Rect* rect, int red, int green, int blue, int alpha) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue),
                           static_cast<Uint8>(alpha));
    SDL_RenderFillRect(r, rect);
    SDL_RenderFlush(r);
}
}  // namespace

// The clear and the full-screen backgrounds over it become one opaque fill; the picture must
// be the one the renderer gives when it blends each of them, whatever their alphas.
TEST(Painter, FoldedBackgroundsGiveTheRenderersOwnBlend) {
    struct Case {
        int alpha1;
        int alpha2;
    };
    const Case cases[] = {{255, 0}, {128, 128}, {77, 179}, {1, 254}, {254, 3}, {255, 255}};
    for (const Case& c : cases) {
        Canvas folded, blended;
        {
            Painter painter(folded.renderer);
            Frame(painter);
            painter.Clear(Color::Rgb8(40, 50, 60));
            painter.FillRect(0, 0, kW, kH, Color::Rgb8(200, 10, 90, c.alpha1));
            painter.FillRect(-5, -5, kW + 10, kH + 10, Color::Rgb8(15, 230, 140, c.alpha2));
            painter.FillRect(10, 10, 20, 20, Color::Rgb8(250, 250, 0, 100));  // not full-screen
            painter.EndFrame();
            SDL_RenderFlush(folded.renderer);
        }
        BlendFill(blended.renderer, nullptr, 40, 50, 60, 255);
        BlendFill(blended.renderer, nullptr, 200, 10, 90, c.alpha1);
        BlendFill(blended.renderer, nullptr, 15, 230, 140, c.alpha2);
        const SDL_Rect small{10, 10, 20, 20};
        BlendFill(blended.renderer, &small, 250, 250, 0, 100);
        EXPECT_EQ(folded.Pixels(), blended.Pixels()) << "alphas " << c.alpha1 << " and " << c.alpha2;
    }
}

// Something drawn between two full-screen fills ends the folding: the later fill covers it.
TEST(Painter, AFullScreenFillAfterOtherDrawingCoversIt) {
    Canvas canvas;
    Painter painter(canvas.renderer);
    Frame(painter);
    painter.Clear(Color::Rgb8(0, 0, 0));
    painter.FillRect(4, 4, 8, 8, Color::Rgb8(255, 0, 0));
    painter.FillRect(0, 0, kW, kH, Color::Rgb8(0, 0, 255, 128));
    painter.EndFrame();
    SDL_RenderFlush(canvas.renderer);
    const std::vector<std::uint32_t> px = canvas.Pixels();
    EXPECT_NE(px[5 * kW + 5], px[40 * kW + 40]) << "the red square shows through the blue layer";
    EXPECT_EQ(px[40 * kW + 40] & 0xFF0000u, 0u);
}

// A turned shape is turned once and kept: the picture is the renderer's own turning of the
// shape at draw time, frame after frame, faded or not, and no new turned copy is made while
// the angle and size stay.
TEST(Painter, TurnedShapesAreKeptAndMatchTheRenderersTurning) {
    const ShapeStyle style{SpriteShape::RoundedRect, 0.4f, 0.2f};
    auto draw = [&](Painter& painter, Canvas& canvas, float angle, int alpha) {
        Frame(painter);
        painter.Clear(Color::Rgb8(30, 30, 36));
        painter.DrawShape(style, Color::Rgb8(90, 200, 250, alpha), {32, 48}, {30, 22}, angle);
        painter.DrawShape(style, Color::Rgb8(250, 90, 20, alpha), {20.5f, 70.25f}, {17, 9}, angle, 1.5f);
        painter.EndFrame();
        SDL_RenderFlush(canvas.renderer);
        return canvas.Pixels();
    };
    for (float angle : {20.0f, -45.0f, 137.5f, 380.0f}) {
        Canvas kept, direct;
        Painter cached(kept.renderer), plain(direct.renderer);
        plain.KeepTurnedCopies(false);
        for (int alpha : {255, 255, 128, 255}) {
            EXPECT_EQ(draw(cached, kept, angle, alpha), draw(plain, direct, angle, alpha))
                << "angle " << angle << " alpha " << alpha;
        }
        EXPECT_EQ(cached.TurnedTextureCount(), 2u) << angle;
        EXPECT_EQ(plain.TurnedTextureCount(), 0u);
        EXPECT_NE(draw(cached, kept, angle, 255), draw(cached, kept, 0.0f, 255)) << "the turn shows";
    }
}

// A scaled shape that reaches past the picture's edge is scaled once and kept (the renderer
// would scale it through a new picture every time), with the same picture as a result.
TEST(Painter, ScaledShapesPastTheEdgeAreKeptAndLookTheSame) {
    const ShapeStyle style{SpriteShape::Capsule, 0.5f, 0.2f};
    auto draw = [&](Painter& painter, Canvas& canvas, int alpha) {
        Frame(painter);
        painter.Clear(Color::Rgb8(30, 30, 36));
        // Wider than the picture, and stretched by a passing animation.
        painter.DrawShape(style, Color::Rgb8(90, 200, 250, alpha), {32, 80}, {90, 12}, 0.0f, 0.0f,
                          {1.0f, 1.3f});
        painter.EndFrame();
        SDL_RenderFlush(canvas.renderer);
        return canvas.Pixels();
    };
    Canvas kept, direct;
    Painter cached(kept.renderer), plain(direct.renderer);
    plain.KeepTurnedCopies(false);
    for (int alpha : {255, 255, 100})
        EXPECT_EQ(draw(cached, kept, alpha), draw(plain, direct, alpha)) << alpha;
    EXPECT_EQ(cached.TurnedTextureCount(), 1u);
}

// Textures that went out of use take the pictures of new shapes of their size, and those of
// dropped turned copies take new turned copies: the picture is the one fresh textures give.
TEST(Painter, TexturesOutOfUseTakeNewPicturesThatLookAsFreshOnes) {
    const ShapeStyle style{SpriteShape::RoundedRect, 0.4f, 0.2f};
    auto draw = [&](Painter& painter, Canvas& canvas, Color color, float angle) {
        Frame(painter);
        painter.Clear(Color::Rgb8(30, 30, 36));
        painter.DrawShape(style, color, {32, 48}, {30, 22}, angle);
        painter.EndFrame();
        SDL_RenderFlush(canvas.renderer);
        return canvas.Pixels();
    };
    Canvas reusing, fresh;
    Painter kept(reusing.renderer), plain(fresh.renderer);
    plain.KeepTurnedCopies(false);
    draw(kept, reusing, Color::Rgb8(250, 90, 20), 40.0f);
    ASSERT_EQ(kept.ShapeTextureCount(), 1u);
    ASSERT_EQ(kept.TurnedTextureCount(), 1u);
    // A long while with nothing drawn: the turned copy is dropped, its texture kept aside.
    for (int i = 0; i < 8000; ++i) {
        Frame(kept);
        kept.EndFrame();
    }
    EXPECT_EQ(kept.TurnedTextureCount(), 0u);
    EXPECT_EQ(kept.SpareTurnedCount(), 1u);
    const Color other = Color::Rgb8(60, 220, 120, 200);
    for (float angle : {40.0f, -40.0f, 0.0f}) {
        EXPECT_EQ(draw(kept, reusing, other, angle), draw(plain, fresh, other, angle)) << angle;
    }
    EXPECT_EQ(kept.ShapeTextureCount(), 1u) << "the old texture took the new shape";
    EXPECT_EQ(kept.SpareTurnedCount(), 0u) << "a kept texture took a new turned copy";
    EXPECT_EQ(kept.TurnedTextureCount(), 2u);
    // The old colour again, while the new one is in use: a texture of its own.
    EXPECT_EQ(draw(kept, reusing, Color::Rgb8(250, 90, 20), 40.0f),
              draw(plain, fresh, Color::Rgb8(250, 90, 20), 40.0f));
    EXPECT_EQ(kept.ShapeTextureCount(), 2u);
}

namespace {
/// A busy frame of everything the painter draws: the folded background, fills opaque and
/// faded (some past the edges), shapes of each kind plain, faded, grown, stretched, past the
/// edge, turned and kept, turned freely, and text plain, faded and turned.
void BusyFrame(Painter& painter, int frame) {
    const float t = static_cast<float>(frame);
    painter.Clear(Color::Rgb8(30, 30, 36));
    painter.FillRect(-4, -4, 80, 110, Color::Rgb8(20, 60, 90, 120));
    painter.FillRect(5, 60, 40, 8, Color::Rgb8(255, 146, 43));
    painter.FillRect(-6, 20, 30, 10, Color::Rgb8(200, 220, 250, 77));
    painter.FillRect(50, 88, 30, 30, Color::Rgb8(64, 192, 87, 200));
    const SpriteShape kinds[] = {SpriteShape::RoundedRect, SpriteShape::Circle, SpriteShape::Ring,
                                 SpriteShape::Capsule,     SpriteShape::Star,   SpriteShape::Heart};
    for (int i = 0; i < 6; ++i) {
        const ShapeStyle style{kinds[i], 0.4f, 0.25f};
        const float x = 8.0f + 10.0f * static_cast<float>(i), y = 10.0f + 2.0f * static_cast<float>(i);
        painter.DrawShape(style, Color::Rgb8(90 + 25 * i, 200, 250 - 30 * i), {x, y}, {9, 7});
        painter.DrawShape(style, Color::Rgb8(250, 90, 20, 140), {x + 0.4f, y + 14.6f}, {11.5f, 8}, 0, 1.0f);
        painter.DrawShape(style, Color::Rgb8(240, 240, 100, 230), {x, y + 28}, {8, 12}, 0, 0,
                          {1.0f + 0.05f * t, 0.9f});
        painter.DrawShape(style, Color::Rgb8(120, 255, 180), {x, 46}, {12, 9}, 17.0f + 9.0f * t);
        painter.DrawShape(style, Color::Rgb8(255, 255, 255, 180), {x + 3, 52}, {5, 5}, 33.0f * t, 0, {1, 1},
                          nullptr, ShapeTurning::Free);
    }
    // Turned freely by whole quarter turns (copied as rectangles), then drawn upright opaque.
    const ShapeStyle ring{SpriteShape::Ring, 0.4f, 0.3f};
    painter.DrawShape(ring, Color::Rgb8(255, 90, 90, 120), {50, 30}, {10, 6}, 90.0f * (t + 1.0f), 0, {1, 1},
                      nullptr, ShapeTurning::Free);
    painter.DrawShape(ring, Color::Rgb8(255, 90, 90), {50, 40}, {10, 6});
    // Past the edges, plain and stretched.
    painter.DrawShape({SpriteShape::Capsule, 0.5f, 0.2f}, Color::Rgb8(90, 200, 250), {60, 75}, {30, 10});
    painter.DrawShape({SpriteShape::Circle, 0.5f, 0.2f}, Color::Rgb8(250, 82, 82, 200), {2, 90}, {20, 20}, 0,
                      0, {1.2f, 1.2f});
    painter.DrawShape({SpriteShape::Rect, 0.5f, 0.2f}, Color::Rgb8(132, 94, 247, 160), {40, 70}, {14, 6},
                      30.0f);
    TextBlock block;
    block.lineHeight = static_cast<float>(painter.Texts().LineSkip(12, true));
    block.lines.resize(1);
    block.lines[0].pieces.push_back({"Level 12", true, Color::Rgb8(255, 224, 102), 0.0f, 0.0f});
    painter.DrawText(block, 12, {4, 70}, 1.0f, 1.0f, 0.0f, {0, 0}, 1, Color::Rgb8(0, 0, 0));
    painter.DrawText(block, 12, {10, 80}, 1.1f, 0.5f, 12.0f, {20, 84});
}

}  // namespace

// The own back end writes the same bytes as SDL drawing the same frames, at the picture's
// size and letterboxed in larger outputs, frame after frame (kept pictures, new turns), with
// nearest and with linear scaling (a window's scale quality).
TEST(Painter, TheOwnBackEndWritesTheBytesSdlWrites) {
    struct Output {
        int w;
        int h;
    };
    for (const char* quality : {"0", "1"}) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        for (const Output out : {Output{kW, kH}, Output{84, 96}, Output{80, 130}, Output{125, 150}}) {
            Canvas ownCanvas(out.w, out.h), sdlCanvas(out.w, out.h);
            Painter own(ownCanvas.renderer, PaintBackend::Own), sdl(sdlCanvas.renderer, PaintBackend::Sdl);
            ASSERT_EQ(own.Backend(), PaintBackend::Own);
            ASSERT_EQ(sdl.Backend(), PaintBackend::Sdl);
            const OutputTransform transform = OutputTransform::Letterbox(out.w, out.h, kW, kH);
            for (int frame = 0; frame < 4; ++frame) {
                own.BeginFrame(transform, kW, kH, ownCanvas.surface);
                ASSERT_TRUE(own.DrawsItself());
                BusyFrame(own, frame);
                own.EndFrame();
                sdl.BeginFrame(transform, kW, kH, sdlCanvas.surface);
                EXPECT_FALSE(sdl.DrawsItself());
                BusyFrame(sdl, frame);
                sdl.EndFrame();
                SDL_RenderFlush(ownCanvas.renderer);
                SDL_RenderFlush(sdlCanvas.renderer);
                const std::vector<std::uint32_t> a = ownCanvas.Bytes(), b = sdlCanvas.Bytes();
                std::size_t differ = 0;
                for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
                EXPECT_EQ(differ, 0u)
                    << out.w << "x" << out.h << " frame " << frame << " quality " << quality;
            }
            EXPECT_EQ(own.ShapeTextureCount(), sdl.ShapeTextureCount());
            EXPECT_EQ(own.TurnedTextureCount(), sdl.TurnedTextureCount());
            EXPECT_GT(own.TurnedTextureCount(), 0u);
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nullptr);
}

// A frame the renderer does not map one to one onto the surface (here a viewport) is drawn
// through SDL, from the same kept pictures, and looks as SDL's own drawing does.
TEST(Painter, TheOwnBackEndLeavesAFrameToSdlWhenTheRendererIsNotOneToOne) {
    Canvas ownCanvas(kW, kH), sdlCanvas(kW, kH);
    Painter own(ownCanvas.renderer, PaintBackend::Own), sdl(sdlCanvas.renderer, PaintBackend::Sdl);
    const OutputTransform transform = OutputTransform::Letterbox(kW, kH, kW, kH);
    for (int frame = 0; frame < 2; ++frame) {
        const SDL_Rect viewport{0, 0, kW, frame == 0 ? kH : kH - 10};
        SDL_RenderSetViewport(ownCanvas.renderer, &viewport);
        SDL_RenderSetViewport(sdlCanvas.renderer, &viewport);
        own.BeginFrame(transform, kW, kH, ownCanvas.surface);
        EXPECT_EQ(own.DrawsItself(), frame == 0);
        BusyFrame(own, frame);
        own.EndFrame();
        sdl.BeginFrame(transform, kW, kH);
        BusyFrame(sdl, frame);
        sdl.EndFrame();
        SDL_RenderFlush(ownCanvas.renderer);
        SDL_RenderFlush(sdlCanvas.renderer);
        EXPECT_EQ(ownCanvas.Bytes(), sdlCanvas.Bytes()) << "frame " << frame;
    }
}
