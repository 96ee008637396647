#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PictureCompare.h"
#include "platform/render/Painter.h"
#include "platform/render/ShapeRaster.h"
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
    /// The colours of the pixels.
    std::vector<std::uint32_t> Pixels() const {
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) out.push_back(p[y * surface->pitch / 4 + x] & 0xFFFFFFu);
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
// be the one the renderer gives when it blends each of them, whatever their alphas (to a
// rounding), and the folded frame asks the renderer for one fill before the small one.
TEST(Painter, FoldedBackgroundsLookAsTheRenderersBlend) {
    struct Case {
        int alpha1;
        int alpha2;
    };
    const Case cases[] = {{255, 0}, {128, 128}, {77, 179}, {1, 254}, {254, 3}, {255, 255}};
    for (const Case& c : cases) {
        Canvas folded, blended;
        std::vector<PaintCall> calls;
        {
            Painter painter(folded.renderer);
            painter.RecordCalls(&calls);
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
        const PictureDifference d = Compare(folded.Pixels(), blended.Pixels(), 4);
        EXPECT_EQ(d.differing, 0u) << "alphas " << c.alpha1 << " and " << c.alpha2 << ": " << d;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, PaintCall::Kind::Fill);
        EXPECT_EQ(calls[0].alpha, 255);
        EXPECT_EQ(calls[1].dst.w, 20);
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
            const PictureDifference d =
                Compare(draw(cached, kept, angle, alpha), draw(plain, direct, angle, alpha));
            EXPECT_TRUE(d.Within()) << "angle " << angle << " alpha " << alpha << ": " << d;
        }
        EXPECT_EQ(cached.TurnedTextureCount(), 2u) << angle;
        EXPECT_EQ(plain.TurnedTextureCount(), 0u);
        EXPECT_FALSE(Compare(draw(cached, kept, angle, 255), draw(cached, kept, 0.0f, 255)).Within())
            << "the turn shows";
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
    for (int alpha : {255, 255, 100}) {
        const PictureDifference d = Compare(draw(cached, kept, alpha), draw(plain, direct, alpha));
        EXPECT_TRUE(d.Within()) << alpha << ": " << d;
    }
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
        const PictureDifference d =
            Compare(draw(kept, reusing, other, angle), draw(plain, fresh, other, angle));
        EXPECT_TRUE(d.Within()) << angle << ": " << d;
    }
    EXPECT_EQ(kept.ShapeTextureCount(), 1u) << "the old texture took the new shape";
    EXPECT_EQ(kept.SpareTurnedCount(), 0u) << "a kept texture took a new turned copy";
    EXPECT_EQ(kept.TurnedTextureCount(), 2u);
    // The old colour again, while the new one is in use: a texture of its own.
    EXPECT_TRUE(Compare(draw(kept, reusing, Color::Rgb8(250, 90, 20), 40.0f),
                        draw(plain, fresh, Color::Rgb8(250, 90, 20), 40.0f))
                    .Within());
    EXPECT_EQ(kept.ShapeTextureCount(), 2u);
}

namespace {
/// The shape as one texture of its full size, rasterized whole and copied unscaled: what the
/// nine slices stand for.
std::vector<std::uint32_t> WholeShape(Canvas& canvas, const ShapeStyle& style, Color color, SDL_Rect shape,
                                      float grow) {
    const int margin = static_cast<int>(std::ceil(grow)) + 1;
    const int tw = shape.w + 2 * margin, th = shape.h + 2 * margin;
    std::vector<std::uint32_t> pixels;
    ShapeRaster::Rasterize(style, static_cast<float>(shape.w), static_cast<float>(shape.h), grow, tw, th,
                           PaintColor::Rgb(color), pixels);
    SDL_Texture* t =
        SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
    SDL_UpdateTexture(t, nullptr, pixels.data(), tw * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(t, PaintColor::Alpha(color));
    SDL_SetRenderDrawColor(canvas.renderer, 30, 30, 36, 255);
    SDL_RenderClear(canvas.renderer);
    const SDL_Rect dst{shape.x - margin, shape.y - margin, tw, th};
    SDL_RenderCopy(canvas.renderer, t, nullptr, &dst);
    std::vector<std::uint32_t> out = canvas.Pixels();
    SDL_DestroyTexture(t);
    return out;
}
}  // namespace

// Panels and capsules at rest are drawn at their own size from nine slices of one small
// texture, which panels of other sizes with the same corners share: the picture is the whole
// shape's, corners copied unscaled, the middle one fill, and no copy of the whole panel scaled.
TEST(Painter, PanelsAtRestAreNineSlicesOfOneSmallTextureAtTheirOwnSize) {
    struct Case {
        ShapeStyle style;
        SDL_Rect shape;  // in output pixels
        float grow;
        Color color;
        std::size_t calls;
    };
    const Case cases[] = {
        {{SpriteShape::RoundedRect, 0.2f, 0.2f}, {10, 12, 201, 150}, 0.0f, Color::Rgb8(90, 200, 250), 9},
        {{SpriteShape::RoundedRect, 0.2f, 0.2f}, {10, 12, 200, 151}, 2.5f, Color::Rgb8(250, 90, 20, 160), 9},
        {{SpriteShape::Capsule, 0.5f, 0.2f}, {20, 40, 180, 60}, 0.0f, Color::Rgb8(64, 192, 87), 3},
        {{SpriteShape::Capsule, 0.5f, 0.2f}, {30, 10, 61, 190}, 1.0f, Color::Rgb8(255, 224, 102, 230), 3},
    };
    for (const Case& c : cases) {
        Canvas sliced(240, 220), whole(240, 220);
        Painter painter(sliced.renderer);
        std::vector<PaintCall> calls;
        painter.RecordCalls(&calls);
        painter.BeginFrame(OutputTransform::Letterbox(240, 220, 240, 220), 240, 220);
        painter.Clear(Color::Rgb8(30, 30, 36));
        const Vec2 centre{static_cast<float>(c.shape.x) + static_cast<float>(c.shape.w) * 0.5f,
                          static_cast<float>(c.shape.y) + static_cast<float>(c.shape.h) * 0.5f};
        painter.DrawShape(c.style, c.color, centre,
                          {static_cast<float>(c.shape.w), static_cast<float>(c.shape.h)}, 0.0f, c.grow);
        painter.EndFrame();
        const PictureDifference d =
            Compare(sliced.Pixels(), WholeShape(whole, c.style, c.color, c.shape, c.grow), 2);
        EXPECT_EQ(d.differing, 0u) << c.shape.w << "x" << c.shape.h << ": " << d;
        ASSERT_EQ(calls.size(), c.calls + 1) << "the background, then the slices";
        const int margin = static_cast<int>(std::ceil(c.grow)) + 1;
        SDL_Rect covered{calls[1].dst.x, calls[1].dst.y, 0, 0};
        int x1 = 0, y1 = 0;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            x1 = std::max(x1, calls[i].dst.x + calls[i].dst.w);
            y1 = std::max(y1, calls[i].dst.y + calls[i].dst.h);
            if (calls[i].kind == PaintCall::Kind::Copy) {
                EXPECT_EQ(calls[i].texture, calls[1].texture);
            }
        }
        covered.w = x1 - covered.x;
        covered.h = y1 - covered.y;
        EXPECT_EQ(covered.x, c.shape.x - margin);
        EXPECT_EQ(covered.w, c.shape.w + 2 * margin) << "drawn at its own size";
        EXPECT_EQ(covered.h, c.shape.h + 2 * margin);
        EXPECT_EQ(painter.ShapeTextureCount(), 1u);
        EXPECT_LT(painter.ShapeTextureBytes(), static_cast<std::size_t>(c.shape.w * c.shape.h * 4 / 2))
            << "the source is a small part of the whole panel's picture";
    }
    // Panels of several sizes with the same corners share their source.
    Canvas canvas(240, 220);
    Painter painter(canvas.renderer);
    painter.BeginFrame(OutputTransform::Letterbox(240, 220, 240, 220), 240, 220);
    for (int w : {120, 150, 190}) {
        painter.DrawShape({SpriteShape::Capsule, 0.5f, 0.2f}, Color::Rgb8(64, 192, 87), {120, 100},
                          {static_cast<float>(w), 50});
    }
    painter.EndFrame();
    EXPECT_EQ(painter.ShapeTextureCount(), 1u);
}

// The shape pictures stay under their byte budget however many different shapes a game asks
// for, the longest undrawn given back first, and what was given back is counted.
TEST(Painter, ShapePicturesStayUnderTheirByteBudget) {
    Canvas canvas(kW, kH);
    Painter painter(canvas.renderer);
    std::size_t most = 0;
    // Six new sizes a frame reach the budget within some 30 frames; the rest give back.
    for (int frame = 0; frame < 80; ++frame) {
        Frame(painter);
        painter.Clear(Color::Rgb8(30, 30, 36));
        for (int i = 0; i < 6; ++i) {
            const float side = 40.0f + static_cast<float>((frame * 6 + i) % 700);
            painter.DrawShape({SpriteShape::Circle, 0.5f, 0.2f}, Color::Rgb8(250, 82, 82), {32, 48},
                              {side, side});
        }
        painter.EndFrame();
        most = std::max(most, painter.ShapeTextureBytes());
    }
    EXPECT_LE(most, Painter::kShapeBudget);
    EXPECT_GT(most, Painter::kShapeBudget / 2) << "the budget was reached";
    const PaintCounts counts = painter.Counts();
    EXPECT_GT(counts.texturesDestroyed, 0u);
    EXPECT_EQ(counts.texturesCreated - counts.texturesDestroyed,
              painter.ShapeTextureCount() + painter.TurnedTextureCount() + painter.SpareTurnedCount() +
                  painter.Texts().TexturesMade() + painter.Texts().TexturesPrepared());
}
