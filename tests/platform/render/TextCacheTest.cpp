#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SurfacePixels.h"
#include "platform/render/Painter.h"
#include "platform/render/TextCache.h"
#include "platform/video/Letterbox.h"

namespace {
constexpr int kW = 240;
constexpr int kH = 120;

struct Canvas {
    explicit Canvas(int width = kW, int height = kH) : w(width), h(height) {}
    int w;
    int h;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<std::uint32_t> Pixels() const {
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(p[y * surface->pitch / 4 + x] & 0xFFFFFFu);
        return out;
    }
};

std::vector<unsigned char> Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SDL_Color Sdl(Color c) {
    const std::uint32_t rgb = PaintColor::Rgb(c);
    return {static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
}

/// What the painter drew before text came from kept textures: SDL_ttf's picture of the
/// string in a texture of its own size, drawn at the same place.
class OldText {
public:
    OldText() : regular(Read(TextCache::kRegularFont)) { TTF_Init(); }
    ~OldText() { TTF_Quit(); }
    void Draw(SDL_Renderer* r, const std::string& text, int px, int outline, Color color, Vec2 origin,
              float scale, std::uint8_t alpha, float angle) {
        TTF_Font* font =
            TTF_OpenFontRW(SDL_RWFromConstMem(regular.data(), static_cast<int>(regular.size())), 1, px);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(font, outline);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), Sdl(color));
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(t, alpha);
        const float w = static_cast<float>(s->w) * scale, h = static_cast<float>(s->h) * scale;
        const float cx = origin.x - static_cast<float>(outline) * scale + w * 0.5f;
        const float cy = origin.y - static_cast<float>(outline) * scale + h * 0.5f;
        const int dw = std::max(1, static_cast<int>(std::lround(w)));
        const int dh = std::max(1, static_cast<int>(std::lround(h)));
        const SDL_Rect dst{static_cast<int>(std::lround(cx - static_cast<float>(dw) * 0.5f)),
                           static_cast<int>(std::lround(cy - static_cast<float>(dh) * 0.5f)), dw, dh};
        if (angle == 0.0f) {
            SDL_RenderCopy(r, t, nullptr, &dst);
        } else {
            SDL_RenderCopyEx(r, t, nullptr, &dst, -static_cast<double>(angle), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
        SDL_DestroyTexture(t);
        SDL_FreeSurface(s);
        TTF_CloseFont(font);
    }

private:
    std::vector<unsigned char> regular;
};

/// A size at which a string wider than `text` takes a texture of the same size, drawn plain
/// and with an outline of `outline`, and that string.
std::pair<int, std::string> WiderOfTheSameTextureSize(const std::string& text, int outline) {
    Canvas scratch;
    Painter painter(scratch.renderer);
    auto same = [&](int px, const std::string& longer, int o) {
        const TextCache::Rendered* r = painter.Texts().Get(text, px, false, 0xFFFFFF, o);
        if (r == nullptr) return false;
        const int w = r->width, h = r->height;  // r is valid until the next Get
        const TextCache::Rendered* l = painter.Texts().Get(longer, px, false, 0xFFFFFF, o);
        return l != nullptr && l->width > w && l->height == h &&
               TextCache::SizeClass(l->width) == TextCache::SizeClass(w);
    };
    for (int px = 16; px < 128; ++px) {
        for (const std::string tail : {"'", ".", ",", "i", "l", "-", " ", "1"}) {
            if (same(px, text + tail, 0) && same(px, text + tail, outline)) return {px, text + tail};
        }
    }
    return {};
}

TextBlock OneLine(const std::string& text, Color color, TextCache& cache, int px) {
    TextBlock block;
    block.lineHeight = static_cast<float>(cache.LineSkip(px, false));
    block.lines.resize(1);
    block.lines[0].pieces.push_back(
        {text, false, color, 0.0f, static_cast<float>(cache.Measure(text, px, false))});
    block.width = block.lines[0].pieces[0].width;
    return block;
}
}  // namespace

// Text drawn by the painter from a kept texture that an earlier, wider string gave back
// (the text in its corner, the rest of the texture left as it was) is the picture the
// painter drew from a texture of the string's own size: scaled and not, faded and not,
// turned and not, outlined and not, with the renderer's nearest and linear filtering. The
// painter that draws itself gives the same picture from the string's one picture in pixels,
// making a texture only for turned text.
TEST(TextCache, TextFromAKeptTextureDrawsAsFromItsOwnTexture) {
    OldText old;
    const Color fill = Color::Rgb8(250, 220, 60), edge = Color::Rgb8(20, 30, 200);
    const Color bg = Color::Rgb8(40, 44, 52);
    struct Case {
        float scale;
        float alpha;
        float angle;
        int outline;
        Vec2 origin;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 0, {2, 30}},      {1.0f, 0.5f, 0.0f, 2, {3, 31}},
        {0.61f, 1.0f, 0.0f, 0, {10.3f, 40}}, {1.37f, 0.8f, 0.0f, 3, {5, 5.6f}},
        {2.0f, 1.0f, 0.0f, 0, {-30, 60}},    {1.0f, 1.0f, 23.0f, 0, {50, 40}},
        {1.6f, 0.7f, -140.0f, 2, {40, 30}},  {0.9f, 1.0f, 380.0f, 1, {60, 70}},
        {1.2f, 1.0f, 0.0f, 1, {150, 90}},
    };
    for (const PaintBackend backend : {PaintBackend::Sdl, PaintBackend::Own}) {
        for (const char* quality : {"0", "1"}) {
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
            for (const Case& c : cases) {
                const std::string text = "1234567";
                const auto [px, wider] = WiderOfTheSameTextureSize(text, c.outline);
                ASSERT_FALSE(wider.empty())
                    << "no wider string of the same texture size, outline " << c.outline;
                Canvas kept, own;
                Painter painter(kept.renderer, backend);
                TextCache& texts = painter.Texts();
                texts.Get(wider, px, false, PaintColor::Rgb(fill), 0);
                if (c.outline > 0) texts.Get(wider, px, false, PaintColor::Rgb(edge), c.outline);
                const std::size_t made = texts.TexturesMade();
                for (int i = 0; i < 3; ++i) {
                    painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH, kept.surface);
                    painter.EndFrame();
                }
                painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH, kept.surface);
                ASSERT_EQ(painter.DrawsItself(), backend == PaintBackend::Own);
                painter.Clear(bg);
                const TextBlock block = OneLine(text, fill, texts, px);
                const Vec2 size{block.width * c.scale, block.Height() * c.scale};
                const Vec2 pivot = c.origin + Vec2{size.x * 0.5f, size.y * 0.5f};
                painter.DrawText(block, px, c.origin, c.scale, c.alpha, c.angle, pivot, c.outline, edge);
                painter.EndFrame();
                if (backend == PaintBackend::Sdl) {
                    EXPECT_EQ(texts.TexturesMade(), made) << "the text took the wider string's texture";
                } else {
                    const std::size_t turnedPieces = c.angle == 0.0f ? 0 : c.outline > 0 ? 2 : 1;
                    EXPECT_EQ(texts.TexturesMade(), turnedPieces) << "textures only for turned text";
                }

                SDL_SetRenderDrawColor(own.renderer, 40, 44, 52, 255);
                SDL_RenderClear(own.renderer);
                const std::uint8_t a = static_cast<std::uint8_t>(std::lround(c.alpha * 255.0f));
                // The turned pieces turn about the block's centre, which is also their own.
                if (c.outline > 0)
                    old.Draw(own.renderer, text, px, c.outline, edge, c.origin, c.scale, a, c.angle);
                old.Draw(own.renderer, text, px, 0, fill, c.origin, c.scale, a, c.angle);
                const std::vector<std::uint32_t> expected = own.Pixels();
                EXPECT_EQ(kept.Pixels(), expected)
                    << (backend == PaintBackend::Own ? "own " : "sdl ") << "quality " << quality << " scale "
                    << c.scale << " alpha " << c.alpha << " angle " << c.angle << " outline " << c.outline;
                std::vector<std::uint32_t> blank(expected.size(), expected[0]);
                EXPECT_NE(expected, blank) << "the text shows";
            }
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// Kept in pixels, pictures past the storage's budget let go of the strings drawn longest ago,
// never of one drawn in the frame: a frame of pictures larger than the budget still has them all.
TEST(TextCache, PicturesPastTheBudgetLetGoOfEarlierFramesStringsOnly) {
    Canvas canvas;
    TextCache texts(canvas.renderer, TextStore::Pixels);
    std::size_t picture = 0;
    for (unsigned long long frame = 1; frame <= 2; ++frame) {
        for (int i = 0; i < 3; ++i) {
            const std::string text = "WWWWWW" + std::to_string(frame * 10 + static_cast<unsigned>(i));
            const TextCache::Rendered* r = texts.Get(text, 512, true, 0xFFFFFF, 0);
            ASSERT_NE(r, nullptr) << text;
            picture = static_cast<std::size_t>(r->width) * static_cast<std::size_t>(r->height) * 4;
        }
        EXPECT_EQ(texts.TextureCount(), 3u) << "frame " << frame;
        EXPECT_GT(texts.PixelBytes(), std::size_t{16} << 20) << "three pictures are past the budget";
        EXPECT_LE(texts.PixelBytes(), 3 * picture + 3 * 64);
        texts.EndFrame(frame);
    }
    EXPECT_EQ(texts.TexturesMade(), 0u);
}

// A count that changes every frame reuses the textures of counts no longer drawn. Kept in
// pixels, counts no longer drawn give their room to new ones once the pictures pass a small
// share, so the storage touched stays within it and no texture is made.
TEST(TextCache, AChangingCountReusesTextures) {
    for (const PaintBackend backend : {PaintBackend::Sdl, PaintBackend::Own}) {
        Canvas canvas;
        Painter painter(canvas.renderer, backend);
        TextCache& texts = painter.Texts();
        for (int n = 100; n < 1000; ++n) {
            painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH, canvas.surface);
            ASSERT_NE(texts.Get(std::to_string(n), 40, true, 0xFFFFFF, 0), nullptr);
            ASSERT_NE(texts.Get(std::to_string(n), 40, true, 0x000000, 3), nullptr);
            ASSERT_NE(texts.Get("Score", 24, false, 0xFFFFFF, 0), nullptr);
            painter.EndFrame();
        }
        if (backend == PaintBackend::Sdl) {
            EXPECT_LE(texts.TexturesMade(), 8u);
            EXPECT_LE(texts.TextureCount(), 8u);
        } else {
            EXPECT_EQ(texts.TexturesMade(), 0u);
            EXPECT_GT(texts.PixelBytesReached(), std::size_t{1} << 20) << "earlier counts were kept a while";
            EXPECT_LE(texts.PixelBytesReached(), (std::size_t{2} << 20) + (64u << 10));
        }
    }
}

// A label drawn in turn scaled and not, faded and not (a popping, fading count) is drawn
// from a texture for each way, and every frame shows what SDL_ttf's own texture would: on a
// small picture from textures made for it, on a taller one from textures made ahead, which
// the renderer had already prepared for their way, so that drawing from them has SDL
// allocate nothing. The painter that draws itself shows the same from the label's one picture
// in pixels, at both sizes with no texture and nothing of SDL's.
TEST(TextCache, ALabelDrawnInEveryWayLooksTheSameFromEachTexture) {
    OldText old;
    struct Picture {
        int w;
        int h;
        std::size_t made;
        PaintBackend backend;
    };
    for (const Picture pic :
         {Picture{kW, kH, 4, PaintBackend::Sdl}, Picture{270, 480, 0, PaintBackend::Sdl},
          Picture{kW, kH, 0, PaintBackend::Own}, Picture{270, 480, 0, PaintBackend::Own}}) {
        Canvas kept(pic.w, pic.h);
        Painter painter(kept.renderer, pic.backend);
        TextCache& texts = painter.Texts();
        const OutputTransform whole = OutputTransform::Letterbox(pic.w, pic.h, pic.w, pic.h);
        painter.BeginFrame(whole, pic.w, pic.h, kept.surface);
        painter.Clear(Color::Rgb8(40, 44, 52));
        painter.EndFrame();
        SDL_RenderFlush(kept.renderer);
        const int sdlAllocations = SDL_GetNumAllocations();
        const Color fill = Color::Rgb8(240, 240, 255);
        const int px = 28;
        const TextBlock block = OneLine("318", fill, texts, px);
        struct Way {
            float scale;
            float alpha;
        };
        const Way ways[] = {{1.0f, 1.0f}, {1.5f, 1.0f}, {1.0f, 0.6f},
                            {1.5f, 0.6f}, {1.0f, 1.0f}, {1.5f, 0.3f}};
        for (int round = 0; round < 2; ++round) {
            for (const Way& w : ways) {
                painter.BeginFrame(whole, pic.w, pic.h, kept.surface);
                painter.Clear(Color::Rgb8(40, 44, 52));
                painter.DrawText(block, px, {30, 20}, w.scale, w.alpha, 0.0f, {0, 0});
                painter.EndFrame();
                const std::vector<std::uint32_t> drawn = kept.Pixels();
                Canvas own(pic.w, pic.h);
                SDL_SetRenderDrawColor(own.renderer, 40, 44, 52, 255);
                SDL_RenderClear(own.renderer);
                old.Draw(own.renderer, "318", px, 0, fill, {30, 20}, w.scale,
                         static_cast<std::uint8_t>(std::lround(w.alpha * 255.0f)), 0.0f);
                EXPECT_EQ(drawn, own.Pixels()) << pic.h << " high, scale " << w.scale << " alpha " << w.alpha;
            }
        }
        EXPECT_EQ(texts.TexturesMade(), pic.made) << pic.h << " high";
        if (pic.made == 0) {
            EXPECT_EQ(SDL_GetNumAllocations(), sdlAllocations) << "SDL prepared a texture while drawing";
        }
    }
}

// A string kept in pixels and drawn by the cache into a software target writes every byte the
// renderer writes for its texture: unscaled, shrunk and grown, faded, outlined, partly outside
// the picture and partly outside the clip, with nearest and linear filtering.
TEST(TextCache, TextKeptInPixelsDrawsTheRenderersBytes) {
    struct Case {
        const char* text;
        int px;
        int outline;
        float scale;
        std::uint8_t alpha;
        int x;
        int y;
        SDL_Rect clip;  // w 0: none
    };
    const Case cases[] = {
        {"Level 12", 24, 0, 1.0f, 255, 10, 20, {0, 0, 0, 0}},
        {"Level 12", 24, 2, 1.0f, 128, 11, 21, {0, 0, 0, 0}},
        {"318", 40, 0, 1.37f, 255, 30, 10, {0, 0, 0, 0}},
        {"318", 40, 3, 0.61f, 200, 30, 10, {0, 0, 0, 0}},
        {"Best 4021", 30, 0, 1.8f, 255, -25, 70, {0, 0, 0, 0}},
        {"Best 4021", 30, 2, 1.4f, 77, 150, -12, {0, 0, 0, 0}},
        {"Paused", 36, 0, 1.25f, 255, 20, 15, {12, 18, 150, 60}},
        {"Paused", 36, 2, 0.8f, 160, 5, 5, {40, 0, 200, 120}},
        {"Game over", 28, 0, 1.0f, 90, -10, 100, {0, 10, 240, 100}},
    };
    constexpr std::uint32_t kBackground = 0x00283038u;
    for (const char* quality : {"0", "1"}) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        Canvas sdl, own;
        TextCache textures(sdl.renderer, TextStore::Textures);
        TextCache pixels(own.renderer, TextStore::Pixels);
        for (const Case& c : cases) {
            const std::uint32_t rgb = c.outline > 0 ? 0x1020C0u : 0xF0E040u;
            TextCache::Rendered* t = textures.Get(c.text, c.px, false, rgb, c.outline);
            ASSERT_NE(t, nullptr);
            const SDL_Rect source = t->source;
            const int w = static_cast<int>(std::lround(static_cast<float>(t->width) * c.scale));
            const int h = static_cast<int>(std::lround(static_cast<float>(t->height) * c.scale));
            const SDL_Rect dst{c.x, c.y, w, h};
            TextCache::Kept& kept =
                textures.TextureToDraw(*t, w != t->width || h != t->height, c.alpha != 255);
            SDL_FillRect(sdl.surface, nullptr, kBackground);
            SDL_RenderSetClipRect(sdl.renderer, c.clip.w > 0 ? &c.clip : nullptr);
            SDL_SetTextureAlphaMod(kept.texture, c.alpha);
            kept.alphaMod = c.alpha;
            SDL_RenderCopy(sdl.renderer, kept.texture, &source, &dst);
            SDL_RenderFlush(sdl.renderer);

            TextCache::Rendered* p = pixels.Get(c.text, c.px, false, rgb, c.outline);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(pixels.TexturesMade(), 0u) << "no texture for a string kept in pixels";
            SDL_FillRect(own.surface, nullptr, kBackground);
            const PixelView target{static_cast<std::uint32_t*>(own.surface->pixels), own.w, own.h,
                                   own.surface->pitch / 4};
            const PixelRect clip = c.clip.w > 0 ? PixelRect{c.clip.x, c.clip.y, c.clip.w, c.clip.h}
                                                : PixelRect{0, 0, own.w, own.h};
            pixels.DrawInto(target, clip, *p, c.alpha, PixelRect{dst.x, dst.y, dst.w, dst.h});

            const std::vector<std::uint32_t> expected = RawPixels(sdl.surface);
            EXPECT_EQ(RawPixels(own.surface), expected)
                << "quality " << quality << " '" << c.text << "' outline " << c.outline << " scale "
                << c.scale << " alpha " << int{c.alpha} << " at " << c.x << "," << c.y;
            EXPECT_NE(expected, std::vector<std::uint32_t>(expected.size(), kBackground)) << "the text shows";
        }
        EXPECT_EQ(pixels.TextureCount(), std::size(cases));
        EXPECT_GT(pixels.PixelBytes(), 0u);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// The same texts drawn by a painter through SDL and by one that writes the picture itself are
// the same bytes, frame after frame: growing and shrinking, fading, partly off the picture,
// outlined, turned, on a letterboxed picture, with nearest and linear filtering; and in frames
// the painter leaves to SDL (another viewport), from textures made then of the same pictures.
TEST(TextCache, TextThePainterDrawsItselfIsSdlsPictureToTheByte) {
    struct Shown {
        const char* text;
        bool bold;
        int outline;
        Vec2 origin;
        float angle;
    };
    const Shown shown[] = {
        {"Level 12", false, 0, {10, 8}, 0.0f},    {"318", true, 3, {150, 40}, 0.0f},
        {"Best 4021", false, 2, {-30, 90}, 0.0f}, {"Paused", true, 0, {180, -10}, 0.0f},
        {"+25", true, 2, {90, 60}, 17.0f},
    };
    struct Output {
        int w;
        int h;
        int pictureW;
        int pictureH;
    };
    for (const char* quality : {"0", "1"}) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        for (const Output o : {Output{kW, kH, kW, kH}, Output{kW, kH, 200, 120}, Output{kW, kH, 240, 90}}) {
            Canvas viaSdl(o.w, o.h), itself(o.w, o.h);
            Painter sdl(viaSdl.renderer, PaintBackend::Sdl);
            Painter own(itself.renderer, PaintBackend::Own);
            ASSERT_EQ(own.Texts().Store(), TextStore::Pixels);
            const OutputTransform t = OutputTransform::Letterbox(o.w, o.h, o.pictureW, o.pictureH);
            for (int f = 0; f < 8; ++f) {
                const bool leftToSdl = f >= 6;
                if (f == 6) {
                    // Only the turned text has a texture so far: its letters and its outline.
                    EXPECT_EQ(own.Texts().TexturesMade(), 2u);
                    const SDL_Rect viewport{0, 0, o.w, o.h - 10};
                    SDL_RenderSetViewport(viaSdl.renderer, &viewport);
                    SDL_RenderSetViewport(itself.renderer, &viewport);
                }
                const float scale = 0.7f + 0.17f * static_cast<float>(f);
                const float alpha = f % 3 == 0 ? 1.0f : 1.0f - 0.15f * static_cast<float>(f);
                for (Painter* p : {&sdl, &own}) {
                    p->BeginFrame(t, o.pictureW, o.pictureH, p == &own ? itself.surface : nullptr);
                    p->Clear(Color::Rgb8(40, 44, 52));
                    for (const Shown& s : shown) {
                        TextBlock block = OneLine(s.text, Color::Rgb8(250, 220, 60), p->Texts(), 26);
                        block.lines[0].pieces[0].bold = s.bold;
                        p->DrawText(block, 26, s.origin, scale, alpha, s.angle, s.origin, s.outline,
                                    Color::Rgb8(20, 30, 200));
                    }
                    p->EndFrame();
                }
                ASSERT_EQ(own.DrawsItself(), !leftToSdl);
                SDL_RenderFlush(viaSdl.renderer);
                const std::vector<std::uint32_t> expected = RawPixels(viaSdl.surface);
                SDL_RenderFlush(itself.renderer);
                EXPECT_EQ(RawPixels(itself.surface), expected)
                    << "quality " << quality << " picture " << o.pictureW << "x" << o.pictureH << " frame "
                    << f;
            }
            // Then every piece has one, made once.
            EXPECT_EQ(own.Texts().TexturesMade(), 8u);
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}
