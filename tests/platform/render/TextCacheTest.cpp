#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PictureCompare.h"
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
    {
        for (const char* quality : {"0", "1"}) {
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
            for (const Case& c : cases) {
                const std::string text = "1234567";
                const auto [px, wider] = WiderOfTheSameTextureSize(text, c.outline);
                ASSERT_FALSE(wider.empty())
                    << "no wider string of the same texture size, outline " << c.outline;
                Canvas kept, own;
                Painter painter(kept.renderer);
                TextCache& texts = painter.Texts();
                texts.Get(wider, px, false, PaintColor::Rgb(fill), 0);
                if (c.outline > 0) texts.Get(wider, px, false, PaintColor::Rgb(edge), c.outline);
                const std::size_t made = texts.TexturesMade();
                for (int i = 0; i < 3; ++i) {
                    painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH);
                    painter.EndFrame();
                }
                painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH);
                painter.Clear(bg);
                const TextBlock block = OneLine(text, fill, texts, px);
                const Vec2 size{block.width * c.scale, block.Height() * c.scale};
                const Vec2 pivot = c.origin + Vec2{size.x * 0.5f, size.y * 0.5f};
                painter.DrawText(block, px, c.origin, c.scale, c.alpha, c.angle, pivot, c.outline, edge);
                painter.EndFrame();
                EXPECT_EQ(texts.TexturesMade(), made) << "the text took the wider string's texture";

                SDL_SetRenderDrawColor(own.renderer, 40, 44, 52, 255);
                SDL_RenderClear(own.renderer);
                const std::uint8_t a = static_cast<std::uint8_t>(std::lround(c.alpha * 255.0f));
                // The turned pieces turn about the block's centre, which is also their own.
                if (c.outline > 0)
                    old.Draw(own.renderer, text, px, c.outline, edge, c.origin, c.scale, a, c.angle);
                old.Draw(own.renderer, text, px, 0, fill, c.origin, c.scale, a, c.angle);
                const std::vector<std::uint32_t> expected = own.Pixels();
                const PictureDifference d = Compare(kept.Pixels(), expected);
                EXPECT_TRUE(d.Within())
                    << "quality " << quality << " scale " << c.scale << " alpha " << c.alpha << " angle "
                    << c.angle << " outline " << c.outline << ": " << d;
                std::vector<std::uint32_t> blank(expected.size(), expected[0]);
                EXPECT_FALSE(Compare(expected, blank).Within()) << "the text shows";
            }
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// A count that changes every frame reuses the textures of counts no longer drawn, with one
// upload a new string: after the first counts nothing is made, and the cache says its bytes.
TEST(TextCache, AChangingCountReusesTextures) {
    {
        Canvas canvas;
        Painter painter(canvas.renderer);
        TextCache& texts = painter.Texts();
        PaintCounts made;
        for (int n = 100; n < 1000; ++n) {
            if (n == 110) made = painter.Counts();
            painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH);
            ASSERT_NE(texts.Get(std::to_string(n), 40, true, 0xFFFFFF, 0), nullptr);
            ASSERT_NE(texts.Get(std::to_string(n), 40, true, 0x000000, 3), nullptr);
            ASSERT_NE(texts.Get("Score", 24, false, 0xFFFFFF, 0), nullptr);
            painter.EndFrame();
        }
        EXPECT_LE(texts.TexturesMade(), 8u);
        EXPECT_LE(texts.TextureCount(), 8u);
        const PaintCounts now = painter.Counts();
        EXPECT_EQ(now.texturesCreated, made.texturesCreated) << "nothing made after the first counts";
        EXPECT_EQ(now.uploads - made.uploads, 2u * 890u) << "one upload for each new string";
        EXPECT_LE(texts.TextureBytes(), TextCache::kMaxBytes + (std::size_t{16} << 20));
    }
}

// A label drawn in turn scaled and not, faded and not (a popping, fading count) is drawn
// from a texture for each way, and every frame shows what SDL_ttf's own texture would: on a
// small picture from textures made for it, on a taller one from textures made ahead, which
// the renderer had already prepared for their way, so that drawing from them again has SDL
// allocate nothing.
TEST(TextCache, ALabelDrawnInEveryWayLooksTheSameFromEachTexture) {
    OldText old;
    struct Picture {
        int w;
        int h;
        std::size_t made;
    };
    for (const Picture pic : {Picture{kW, kH, 4}, Picture{270, 480, 0}}) {
        Canvas kept(pic.w, pic.h);
        Painter painter(kept.renderer);
        TextCache& texts = painter.Texts();
        const OutputTransform whole = OutputTransform::Letterbox(pic.w, pic.h, pic.w, pic.h);
        painter.BeginFrame(whole, pic.w, pic.h);
        painter.Clear(Color::Rgb8(40, 44, 52));
        painter.EndFrame();
        SDL_RenderFlush(kept.renderer);
        int sdlAllocations = SDL_GetNumAllocations();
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
            // The strings are drawn by SDL_ttf in the first round; the second only copies them.
            if (round == 1) sdlAllocations = SDL_GetNumAllocations();
            for (const Way& w : ways) {
                painter.BeginFrame(whole, pic.w, pic.h);
                painter.Clear(Color::Rgb8(40, 44, 52));
                painter.DrawText(block, px, {30, 20}, w.scale, w.alpha, 0.0f, {0, 0});
                painter.EndFrame();
                const std::vector<std::uint32_t> drawn = kept.Pixels();
                Canvas own(pic.w, pic.h);
                SDL_SetRenderDrawColor(own.renderer, 40, 44, 52, 255);
                SDL_RenderClear(own.renderer);
                old.Draw(own.renderer, "318", px, 0, fill, {30, 20}, w.scale,
                         static_cast<std::uint8_t>(std::lround(w.alpha * 255.0f)), 0.0f);
                const PictureDifference d = Compare(drawn, own.Pixels());
                EXPECT_TRUE(d.Within())
                    << pic.h << " high, scale " << w.scale << " alpha " << w.alpha << ": " << d;
            }
        }
        EXPECT_EQ(texts.TexturesMade(), pic.made) << pic.h << " high";
        if (pic.made == 0) {
            EXPECT_EQ(SDL_GetNumAllocations(), sdlAllocations) << "SDL prepared a texture while drawing";
        }
    }
}
