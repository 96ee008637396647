// The software drawing kernels against SDL's own software renderer on the same work, interleaved in one
// run on two copies of one RGB888 target. Prints per kernel and target size:
//   kernel=NAME size=WxH work=... sdl_ms=... own_ms=... ratio=... path=... sse2_ms=... portable_ms=...
//   identical=yes|no sdl_allocs_per_round=... own_allocs_per_round=...
// (median milliseconds per round of the work; own_ms on the path the CPU chose, then on the SSE2 and the
// plain C paths; identical tells whether both ways left the same bytes; heap allocations per round of
// the work, after none of warming up).
#include "platform/render/SoftBlit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "AllocCounter.h"
#include "BenchUtil.h"

namespace {
// Each piece of work is a pair of functions over one Target: one draws through SDL into its
// surface, the other through SoftBlit into its plain pixel vector. main builds the works for a
// target size and hands them to Run, which refills both copies from the same seed before each
// timed draw, times SDL, then SoftBlit on a chosen path, and compares the two pictures. The
// functions refer to the texture, picture and spots of main's size loop, so they may run only
// within the pass that made them.
constexpr int kRounds = 21;
constexpr int kSprites = 300;
constexpr int kSprite = 64;

/// A ball as the game draws one: solid inside, a soft rim, clear corners.
std::vector<std::uint32_t> Ball(int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            // The rim is 1.5 pixels wide, measured from pixel centres. At size 64, r is 32: a
            // pixel is solid up to d = 30.5 and clear from d = 32. Pixel (0, 31) has d = 31.504,
            // which gives a = 0.331 and an alpha of 84.
            const double a = std::clamp((r - d) / 1.5, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(a * 255));
            // Red grows with x and green with y, so a shifted or mirrored copy shows up in the
            // comparison. The sums must stay within a byte: green ends at 0xCF for size 64 and
            // would carry into red above size 112.
            pixels[static_cast<std::size_t>(y) * size + x] =
                (alpha << 24) | (0x30u + x) << 16 | (0x90u + y) << 8 | 0xC0u;
        }
    }
    return pixels;
}

// Owns the surface and its renderer. The renderer is made from `surface`, so that member has to
// stay declared first; a copy would free both twice, hence no copying.
struct Target {
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          ours(static_cast<std::size_t>(w) * h) {}
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    /// Random colours (a cheap generator: the reset runs before every timed draw).
    void Reset(std::uint32_t seed) {
        // The xorshift steps below would stay at zero for ever from a zero state; the added 1
        // keeps round 0 clear of that. Round 0 starts at 1 and its first pixel is 0x042021.
        std::uint32_t state = seed * 2654435761u + 1u;
        auto* theirs = static_cast<std::uint32_t*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // The unused top byte is zero in both copies, because Identical compares all four
                // bytes of a pixel.
                const std::uint32_t p = state & 0xFFFFFFu;
                theirs[y * (surface->pitch / 4) + x] = p;
                ours[static_cast<std::size_t>(y) * surface->w + x] = p;
            }
        }
    }
    bool Identical() const {
        const auto* theirs = static_cast<const std::uint32_t*>(surface->pixels);
        // Row by row, since SDL's pitch is in bytes and may include padding at the end of a row,
        // while `ours` is packed.
        for (int y = 0; y < surface->h; ++y) {
            if (std::memcmp(theirs + y * (surface->pitch / 4),
                            ours.data() + static_cast<std::size_t>(y) * surface->w,
                            static_cast<std::size_t>(surface->w) * 4) != 0) {
                return false;
            }
        }
        return true;
    }
    // The last number is the row stride in pixels, not bytes. The view points into `ours` and is
    // good only as long as this target.
    PixelView View() { return {ours.data(), surface->w, surface->h, surface->w}; }
    PixelRect Whole() const { return {0, 0, surface->w, surface->h}; }

    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::vector<std::uint32_t> ours;
};

struct Work {
    const char* kernel;
    const char* what;
    std::function<void(Target&)> sdl;
    std::function<void(Target&)> own;
};

/// Milliseconds one draw takes; adds the heap allocations it made to `allocations`.
double TimeMs(const std::function<void(Target&)>& draw, Target& target, long long& allocations) {
    // The counter is read outside the clocked span, so reading it costs the draw nothing.
    const long long before = bench::allocations.load();
    const double start = bench::NowUs();
    draw(target);
    const double ms = (bench::NowUs() - start) / 1000.0;
    allocations += bench::allocations.load() - before;
    return ms;
}

/// SDL_RenderFillRect of `rect` (the whole target when null) in `mode` and `colour`.
std::function<void(Target&)> SdlFill(SDL_BlendMode mode, SDL_Color colour, const PixelRect* rect) {
    // The pointer is captured, not the rectangle: `rect` must outlive the returned function, as
    // `band` does in main.
    return [=](Target& t) {
        SDL_SetRenderDrawBlendMode(t.renderer, mode);
        SDL_SetRenderDrawColor(t.renderer, colour.r, colour.g, colour.b, colour.a);
        const SDL_Rect r = rect != nullptr ? SDL_Rect{rect->x, rect->y, rect->w, rect->h} : SDL_Rect{};
        SDL_RenderFillRect(t.renderer, rect != nullptr ? &r : nullptr);
        // SDL may only queue draw commands; the flush makes it carry them out inside the timed
        // span.
        SDL_RenderFlush(t.renderer);
    };
}

const char* PathName(SoftBlit::Path path) {
    switch (path) {
        case SoftBlit::Path::Avx2:
            return "avx2";
        case SoftBlit::Path::Sse2:
            return "sse2";
        default:
            return "portable";
    }
}

void Run(const Work& work, Target& target) {
    const SoftBlit::Path best = SoftBlit::ActivePath();
    // The first entry may equal one of the others; that path is then simply measured twice, into
    // separate lists.
    const SoftBlit::Path paths[] = {best, SoftBlit::Path::Sse2, SoftBlit::Path::Portable};
    std::vector<double> sdl, own, sse2, portable;
    std::vector<double>* times[] = {&own, &sse2, &portable};
    bool identical = true;
    long long sdlAllocs = 0, ownAllocs = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each way draws on a target just written afresh, so that none finds it in the cache warmer.
        for (int p = 0; p < 3; ++p) {
            // The round number is the seed, so all three paths of a round, and SDL, blend over the
            // same background.
            target.Reset(static_cast<std::uint32_t>(round));
            sdl.push_back(TimeMs(work.sdl, target, sdlAllocs));
            target.Reset(static_cast<std::uint32_t>(round));
            // The path is switched before the clock starts, so the switch is not part of the
            // figure.
            SoftBlit::UsePath(paths[p]);
            times[p]->push_back(TimeMs(work.own, target, ownAllocs));
            // SDL's picture is drawn again, untimed, to compare with.
            work.sdl(target);
            // The refill before the own draw also wiped SDL's timed picture, which is why it is
            // drawn again over the same background. One mismatch in any round or path settles the
            // answer as no.
            identical = identical && target.Identical();
        }
        // The last path set above is Portable; without this it would stay in force for the next
        // work.
        SoftBlit::UsePath(best);
    }
    const double sdlMs = bench::Median(sdl), ownMs = bench::Median(own);
    // SDL is timed once per path, so its median is over 63 draws and each own median over 21. Both
    // allocation sums cover 3 × 21 = 63 draws, the own one taken over all three paths together. A
    // ratio below 1 means the own kernel was faster.
    std::printf(
        "kernel=%s size=%dx%d work=%s sdl_ms=%.3f own_ms=%.3f ratio=%.3f path=%s sse2_ms=%.3f "
        "portable_ms=%.3f identical=%s sdl_allocs_per_round=%.2f own_allocs_per_round=%.2f\n",
        work.kernel, target.surface->w, target.surface->h, work.what, sdlMs, ownMs,
        sdlMs > 0 ? ownMs / sdlMs : 0.0, PathName(best), bench::Median(sse2), bench::Median(portable),
        identical ? "yes" : "no", static_cast<double>(sdlAllocs) / (3 * kRounds),
        static_cast<double>(ownAllocs) / (3 * kRounds));
    std::fflush(stdout);
}
}  // namespace

int main() {
    const int sizes[][2] = {{540, 960}, {1080, 1920}};
    for (const auto& size : sizes) {
        Target target(size[0], size[1]);
        const int w = size[0], h = size[1];
        std::vector<std::uint32_t> ball = Ball(kSprite);
        SDL_Texture* texture = SDL_CreateTexture(target.renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STATIC, kSprite, kSprite);
        // SDL takes the pitch in bytes (256 here), while the view of the same pixels below takes
        // it in pixels (64).
        SDL_UpdateTexture(texture, nullptr, ball.data(), kSprite * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        const PixelView picture{ball.data(), kSprite, kSprite, kSprite};

        std::vector<PixelRect> spots;
        std::mt19937 rng(11);
        for (int i = 0; i < kSprites; ++i) {
            // At width 540, x runs from -32 to 571, so some sprites are cut at an edge and some
            // miss the target altogether; clipping is part of the work.
            spots.push_back({static_cast<int>(rng() % static_cast<unsigned>(w + kSprite)) - kSprite / 2,
                             static_cast<int>(rng() % static_cast<unsigned>(h + kSprite)) - kSprite / 2,
                             kSprite, kSprite});
        }
        const PixelRect band{0, h / 20, w, h / 8};
        // Returns the SDL and the own way of the same copies, in that order. Only the position of
        // each spot is used; the drawn size is `dstSize`. The parameters are captured by value
        // because they are gone once this returns.
        auto copies = [&](PixelRect part, int dstSize, Uint8 alpha) {
            return std::pair{std::function<void(Target&)>([&, part, dstSize, alpha](Target& t) {
                                 const SDL_Rect from{part.x, part.y, part.w, part.h};
                                 // The texture is shared by several works and keeps its alpha, so
                                 // each draw sets it again; otherwise the 128 of `faded` would
                                 // leak into `grown`.
                                 SDL_SetTextureAlphaMod(texture, alpha);
                                 for (const PixelRect& s : spots) {
                                     const SDL_Rect r{s.x, s.y, dstSize, dstSize};
                                     SDL_RenderCopy(t.renderer, texture, &from, &r);
                                 }
                                 SDL_RenderFlush(t.renderer);
                             }),
                             std::function<void(Target&)>([&, part, dstSize, alpha](Target& t) {
                                 for (const PixelRect& s : spots) {
                                     SoftBlit::CopyBlend(t.View(), t.Whole(), picture, part,
                                                         {s.x, s.y, dstSize, dstSize}, alpha);
                                 }
                             })};
        };
        const PixelRect whole{0, 0, kSprite, kSprite};
        const auto plain = copies(whole, kSprite, 255);
        // This part lies well inside the ball: its farthest pixel centre is 15.6 from the middle,
        // so every pixel of it is solid.
        const auto small = copies({20, 21, 21, 21}, 21, 255);
        const auto faded = copies(whole, kSprite, 128);
        // Integer arithmetic gives 64 * 3 / 2 + 1 = 97 here and 64 * 2 / 3 = 42 for `shrunk`, the
        // sizes named in the labels below.
        const auto grown = copies(whole, kSprite * 3 / 2 + 1, 255);
        const auto shrunk = copies(whole, kSprite * 2 / 3, 200);
        const Work works[] = {
            {"fill_opaque", "whole", SdlFill(SDL_BLENDMODE_NONE, {20, 30, 40, 255}, nullptr),
             [](Target& t) { SoftBlit::FillOpaque(t.View(), t.Whole(), t.Whole(), 20, 30, 40); }},
            {"fill_blend", "whole", SdlFill(SDL_BLENDMODE_BLEND, {200, 30, 40, 160}, nullptr),
             [](Target& t) { SoftBlit::FillBlend(t.View(), t.Whole(), t.Whole(), 200, 30, 40, 160); }},
            {"fill_blend", "band", SdlFill(SDL_BLENDMODE_BLEND, {0, 0, 0, 96}, &band),
             [&](Target& t) { SoftBlit::FillBlend(t.View(), t.Whole(), band, 0, 0, 0, 96); }},
            {"copy_blend", "300x64x64", plain.first, plain.second},
            {"copy_blend", "300x21x21_part", small.first, small.second},
            {"copy_blend_mod", "300x64x64_a128", faded.first, faded.second},
            {"copy_blend_scaled", "300x64x64_to_97", grown.first, grown.second},
            {"copy_blend_scaled_mod", "300x64x64_to_42_a200", shrunk.first, shrunk.second},
        };
        for (const Work& work : works) Run(work, target);
        // The texture belongs to the renderer, so it goes before the target's destructor destroys
        // that.
        SDL_DestroyTexture(texture);
    }
    return 0;
}
