/*
 * Checks a software linear stretch against SDL pixel for pixel, alpha byte included. Each case
 * makes one noise picture and stretches it twice: first into a larger background with clipping,
 * compared with what SDL's software renderer draws, then whole into a buffer of exactly the target
 * size, compared with SDL_SoftStretchLinear. The noise picture is the input to both sides, so a
 * difference comes from the scaling or the clipping.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "SurfacePixels.h"
#include "platform/render/SoftStretch.h"

namespace {
/// A picture of random pixels, alpha included, so every channel and weight shows.
std::vector<std::uint32_t> Noise(int w, int h, unsigned seed) {
    // A fixed seed gives the same pixels on every run, so a failing case can be repeated.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::uint32_t& p : out) p = random();
    return out;
}
}  // namespace

// The renderer's linear scaling, copied without blending into a picture of the texture's own
// format, is exactly the clipped parts stretched: shrunk and grown, by whole and odd factors,
// one pixel wide or high, clipped on every side, and SDL_SoftStretchLinear's own picture.
TEST(SoftStretch, ClippedLinearCopiesAreTheRenderersPixels) {
    constexpr int kW = 97, kH = 61;
    struct Case {
        int srcW;
        int srcH;
        SDL_Rect dst;
        SDL_Rect clip;  // w 0: none
    };
    // In the fourth case the target spans x 10 to 81 and y 9 to 38; its clip leaves x 20 to 60 and
    // y 15 to 38, so 40x23 pixels show.
    const Case cases[] = {
        {40, 20, {3, 4, 80, 40}, {0, 0, 0, 0}},     {40, 20, {3, 4, 27, 13}, {0, 0, 0, 0}},
        {33, 17, {10, 9, 71, 29}, {0, 0, 0, 0}},    {33, 17, {10, 9, 71, 29}, {20, 15, 40, 30}},
        {50, 30, {0, 0, 97, 61}, {7, 3, 53, 41}},   {1, 9, {5, 5, 13, 22}, {0, 0, 0, 0}},
        {9, 1, {5, 5, 31, 3}, {0, 0, 0, 0}},        {2, 2, {1, 1, 90, 55}, {11, 0, 60, 61}},
        {64, 48, {2, 2, 31, 23}, {10, 10, 12, 8}},  {25, 12, {40, 30, 50, 25}, {0, 0, 96, 60}},
        {25, 12, {40, 30, 50, 25}, {45, 32, 5, 3}},
    };
    // SDL reads this hint when a texture is created, so it has to be set before SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    for (const Case& c : cases) {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(target, nullptr, 0x11223344u);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
        std::vector<std::uint32_t> picture =
            Noise(c.srcW, c.srcH, static_cast<unsigned>(c.srcW * 131 + c.dst.w));
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.srcW, c.srcH);
        SDL_UpdateTexture(texture, nullptr, picture.data(), c.srcW * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(renderer, c.clip.w > 0 ? &c.clip : nullptr);
        SDL_RenderCopy(renderer, texture, nullptr, &c.dst);
        // The renderer queues its drawing; without the flush the surface could be read before the
        // copy reaches it.
        SDL_RenderFlush(renderer);
        const std::vector<std::uint32_t> expected = RawPixels(target);
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);

        std::vector<std::uint32_t> drawn(static_cast<std::size_t>(kW) * kH, 0x11223344u);
        const PixelView source{picture.data(), c.srcW, c.srcH, c.srcW};
        // These are not const because ClipScaled cuts both down to the visible part, and the
        // stretch below uses the cut rectangles.
        PixelRect src{0, 0, c.srcW, c.srcH};
        PixelRect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        const PixelRect clip =
            c.clip.w > 0 ? PixelRect{c.clip.x, c.clip.y, c.clip.w, c.clip.h} : PixelRect{0, 0, kW, kH};
        if (SoftBlit::ClipScaled(c.srcW, c.srcH, clip, src, dst)) {
            // The view begins at the target's corner but keeps the full row step kW: a corner at
            // 20,15 starts at 15 * 97 + 20 = 1475.
            SoftStretch::Linear(source, src, PixelView{drawn.data() + dst.y * kW + dst.x, dst.w, dst.h, kW});
        }
        EXPECT_EQ(drawn, expected) << c.srcW << "x" << c.srcH << " into " << c.dst.w << "x" << c.dst.h
                                   << " clip " << c.clip.w << "x" << c.clip.h;
        // Two blank pictures would also be equal, so this makes sure the case draws.
        const std::vector<std::uint32_t> untouched(drawn.size(), 0x11223344u);
        EXPECT_NE(drawn, untouched) << "something was drawn";

        // The stretch alone, as SDL_SoftStretchLinear gives it.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), c.srcW, c.srcH, 32, c.srcW * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, c.dst.w, c.dst.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0) << SDL_GetError();
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(c.dst.w) * c.dst.h);
        SoftStretch::Linear(source, PixelRect{0, 0, c.srcW, c.srcH},
                            PixelView{whole.data(), c.dst.w, c.dst.h, c.dst.w});
        EXPECT_EQ(whole, RawPixels(to))
            << c.srcW << "x" << c.srcH << " stretched to " << c.dst.w << "x" << c.dst.h;
        SDL_FreeSurface(to);
        SDL_FreeSurface(from);
    }
    // The hint is global to the process, so later tests would otherwise inherit linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}
