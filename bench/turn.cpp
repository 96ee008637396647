// Turned copies of shape pictures made the two ways, interleaved in one run: by SDL's software renderer as
// the painter makes them today (a kept render-target texture, cleared, the picture copied into it turned
// without blending) and by TurnRaster into a kept pixel buffer. Prints per size and sampling:
//   kernel=turn size=WxH sampling=... sdl_ms=... own_ms=... ratio=... sdl_allocs_per_turn=...
//   own_allocs_per_turn=...
// (median milliseconds per turned copy over rounds of 36 angles; heap allocations per copy after warm-up),
// and particles drawn turned freely (two textured triangles) into a 540 x 960 picture, by SDL_RenderGeometry
// on the software renderer and by TurnRaster::CopyTurnedFree:
//   kernel=free size=WxH particles=N sdl_ms=... own_ms=... ratio=... own_allocs_per_frame=...
// (median milliseconds per frame of N particles).
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "AllocCounter.h"
#include "BenchUtil.h"
#include "platform/render/TurnRaster.h"

namespace {
// Times SDL and TurnRaster by turns in each round, after one untimed go of each, and prints
// medians. main turns each picture size through 36 angles with both samplings into kept storage,
// taking the layout of every copy from Room so that both ways do the same geometry. It then passes
// its window surface and renderer to FreeTurning, where both ways blend the same particles into
// the same surface.
constexpr int kRounds = 31;
constexpr int kAngles = 36;

struct Size {
    int srcW, srcH;  // the shape picture
    int dstW, dstH;  // drawn at
};

// Degrees, from -0.37 for i = 0 to -350.37 for i = 35, nearly a full turn. The sizing pass and
// both ways ask here, so the same i means the same angle for all.
double Angle(int i) {
    // The steps a box walks as it is hit, a little off the round figures.
    return -10.0 * i - 0.37;
}

/// Room for the corners, as the painter gives a turned copy.
void Room(int w, int h, double angle, int* texW, int* texH, SDL_Rect* inside) {
    // The box around a turned w × h rectangle measures w·|cos| + h·|sin| by w·|sin| + h·|cos|; the
    // absolute values make it hold in every quadrant.
    const double rad = angle * M_PI / 180.0;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    // Rounded up, with four pixels to spare. For 24 × 24 at -0.37 degrees the width is 24.15, so
    // bw is 29.
    const int bw = static_cast<int>(std::ceil(w * c + h * s)) + 4,
              bh = static_cast<int>(std::ceil(w * s + h * c)) + 4;
    // Equal margins on both sides keep the picture centred, so turning about its middle is turning
    // about the middle of the room. With bw = 29 and w = 24, mx is 3 and the room 30 wide. A
    // turned picture may be narrower than the upright one: 150 × 50 at -90.37 degrees has bw = 55,
    // and the clamp to 0 keeps the room 150 wide, so `inside` never starts at a negative place.
    const int mx = std::max((bw - w + 1) / 2, 0), my = std::max((bh - h + 1) / 2, 0);
    *texW = w + 2 * mx;
    *texH = h + 2 * my;
    *inside = {mx, my, w, h};
}
/// Particles as the game draws them: small turned shapes at every angle, each with its own alpha.
void FreeTurning(SDL_Surface* window, SDL_Renderer* renderer) {
    constexpr int kParticles = 400;
    for (const int side : {12, 32}) {
        // Seeded afresh for each side, so runs repeat the same particles.
        std::mt19937 rng(11);
        std::uniform_int_distribution<std::uint32_t> any;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
        // Alpha is random too, so the pictures hold pixels of every kind between clear and solid.
        for (std::uint32_t& p : pixels) p = any(rng);
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        struct Particle {
            // Four x, y pairs, going round from the top left corner of the unturned square.
            float corners[8];
            std::uint8_t alpha;
        };
        std::vector<Particle> particles(kParticles);
        std::uniform_real_distribution<float> x(0.0f, 540.0f), y(0.0f, 960.0f), angle(0.0f, 360.0f);
        for (Particle& p : particles) {
            const float rad = -angle(rng) * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad);
            // The centre lies in the picture but the corners may not: at side 32 they are up to
            // 22.6 pixels away, so both ways have to clip.
            const float cx = x(rng), cy = y(rng), h = static_cast<float>(side) * 0.5f;
            static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i) {
                const float px = kCorners[i][0] * h, py = kCorners[i][1] * h;
                // Each corner is turned about the origin, then moved to the centre. Unturned, side
                // 12 at (100, 100) gives (94, 94), (106, 94), (106, 106), (94, 106).
                p.corners[2 * i] = cx + px * c - py * s;
                p.corners[2 * i + 1] = cy + px * s + py * c;
            }
            p.alpha = static_cast<std::uint8_t>(any(rng));
        }
        // This is the very memory SDL's renderer draws into, so each way blends over what the
        // other left.
        const PixelView screen{static_cast<std::uint32_t*>(window->pixels), window->w, window->h,
                               window->pitch / 4};
        TurnRaster raster;
        auto sdlFrame = [&] {
            // In the same order as the corners; another order would turn or mirror the picture
            // against the own way.
            static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles that share the diagonal from corner 0 to corner 2.
            static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
            for (const Particle& p : particles) {
                SDL_Vertex v[4];
                for (int i = 0; i < 4; ++i) {
                    v[i].position = {p.corners[2 * i], p.corners[2 * i + 1]};
                    // White leaves the texture's colours as they are, so only the particle's alpha
                    // has an effect.
                    v[i].color = {255, 255, 255, p.alpha};
                    v[i].tex_coord = {kUv[i][0], kUv[i][1]};
                }
                SDL_RenderGeometry(renderer, texture, v, 4, kIndices, 6);
            }
            // Draws whatever is still queued before the clock stops; left in the queue, it would
            // also reach the surface during or after the own frame.
            SDL_RenderFlush(renderer);
        };
        auto ownFrame = [&] {
            for (const Particle& p : particles)
                raster.CopyTurnedFree(screen, {0, 0, window->w, window->h}, {pixels.data(), side, side, side},
                                      p.corners, p.alpha, TurnRaster::Sampling::Nearest);
        };
        // One untimed frame each, so that what is set up on first use stays out of the times and
        // the allocation count.
        sdlFrame();
        ownFrame();
        std::vector<double> sdlMs, ownMs;
        // Room for all rounds at once: the push_back of an own time falls between the two readings
        // of the allocation counter and would be counted if the vector grew.
        sdlMs.reserve(kRounds);
        ownMs.reserve(kRounds);
        long long ownAllocs = 0;
        for (int r = 0; r < kRounds; ++r) {
            double t0 = bench::NowUs();
            sdlFrame();
            sdlMs.push_back((bench::NowUs() - t0) / 1000.0);
            // Read after SDL's frame, so only the own way's allocations are counted here.
            const long long before = bench::allocations.load();
            t0 = bench::NowUs();
            ownFrame();
            ownMs.push_back((bench::NowUs() - t0) / 1000.0);
            ownAllocs += bench::allocations.load() - before;
        }
        const double sdl = bench::Median(sdlMs), own = bench::Median(ownMs);
        std::printf(
            "kernel=free size=%dx%d particles=%d sdl_ms=%.4f own_ms=%.4f ratio=%.3f "
            "own_allocs_per_frame=%.2f\n",
            side, side, kParticles, sdl, own, own / sdl, static_cast<double>(ownAllocs) / kRounds);
        SDL_DestroyTexture(texture);
    }
}
}  // namespace

int main() {
    const Size sizes[] = {{24, 24, 24, 24}, {48, 48, 52, 50}, {120, 40, 150, 50}, {200, 200, 200, 200}};
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
    if (renderer == nullptr) {
        std::fprintf(stderr, "bench_turn: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> any;
    for (const Size& size : sizes) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.srcW) *
                                          static_cast<std::size_t>(size.srcH));
        // Filled once per size, so both samplings turn the same picture.
        for (std::uint32_t& p : pixels) p = any(rng);
        for (const TurnRaster::Sampling sampling :
             {TurnRaster::Sampling::Nearest, TurnRaster::Sampling::Linear}) {
            SDL_Texture* source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                    SDL_TEXTUREACCESS_STATIC, size.srcW, size.srcH);
            SDL_UpdateTexture(source, nullptr, pixels.data(), size.srcW * 4);
            // Without blending the copy replaces the cleared pixels, alpha included, instead of
            // mixing with them.
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(source, sampling == TurnRaster::Sampling::Nearest ? SDL_ScaleModeNearest
                                                                                      : SDL_ScaleModeLinear);
            // Both ways keep their room across copies: one texture, one buffer, each of the largest size.
            int maxW = 0, maxH = 0;
            // The widest and the tallest room may come from different angles, so each is kept on
            // its own. For 24 × 24 both end at 38, reached near the diagonal.
            for (int i = 0; i < kAngles; ++i) {
                int w, h;
                SDL_Rect inside;
                Room(size.dstW, size.dstH, Angle(i), &w, &h, &inside);
                maxW = std::max(maxW, w);
                maxH = std::max(maxH, h);
            }
            SDL_Texture* made =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, maxW, maxH);
            std::vector<std::uint32_t> buffer(static_cast<std::size_t>(maxW) *
                                              static_cast<std::size_t>(maxH));
            TurnRaster raster;
            // The room asked for covers the source as well as the largest turned copy, since a
            // source side can exceed a turned one's need, and it is asked for before any timing.
            raster.Reserve(std::max(maxW, size.srcW), std::max(maxH, size.srcH));
            auto sdlRound = [&] {
                for (int i = 0; i < kAngles; ++i) {
                    int w, h;
                    SDL_Rect inside;
                    Room(size.dstW, size.dstH, Angle(i), &w, &h, &inside);
                    SDL_SetRenderTarget(renderer, made);
                    // Clear and fully transparent, so nothing of the previous angle stays around
                    // the turned picture.
                    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
                    SDL_RenderClear(renderer);
                    // With no centre given SDL turns about the middle of `inside`, clockwise for
                    // positive degrees.
                    SDL_RenderCopyEx(renderer, source, nullptr, &inside, Angle(i), nullptr, SDL_FLIP_NONE);
                    // SDL carries out queued commands before it changes target, so this ends each
                    // copy within the timed round and no separate flush is needed. It also leaves
                    // the window as the target for FreeTurning.
                    SDL_SetRenderTarget(renderer, nullptr);
                }
            };
            std::uint32_t sink = 0;
            auto ownRound = [&] {
                for (int i = 0; i < kAngles; ++i) {
                    int w, h;
                    SDL_Rect inside;
                    Room(size.dstW, size.dstH, Angle(i), &w, &h, &inside);
                    // Each copy is packed from the start of the buffer with its own width as the
                    // stride. That fits because w and h never exceed maxW and maxH.
                    raster.Turn({buffer.data(), w, h, w}, {pixels.data(), size.srcW, size.srcH, size.srcW},
                                {inside.x, inside.y, inside.w, inside.h}, Angle(i), sampling);
                    // Reads the middle pixel of the packed copy, for 30 × 30 index 30 * 15 + 15 =
                    // 465, so that the result is used and the turning can't be optimised away. The
                    // sum may wrap.
                    sink += buffer[static_cast<std::size_t>(w * (h / 2) + w / 2)];
                }
            };
            sdlRound();
            ownRound();
            std::vector<double> sdlMs, ownMs;
            // Here both push_backs lie between readings of the counter, so neither vector may grow
            // during the rounds.
            sdlMs.reserve(kRounds);
            ownMs.reserve(kRounds);
            long long sdlAllocs = 0, ownAllocs = 0;
            for (int r = 0; r < kRounds; ++r) {
                long long before = bench::allocations.load();
                double t0 = bench::NowUs();
                sdlRound();
                // A round makes 36 copies, so the time is divided down to one copy; the allocation
                // sums are divided by 31 * 36 = 1116 when printed.
                sdlMs.push_back((bench::NowUs() - t0) / 1000.0 / kAngles);
                sdlAllocs += bench::allocations.load() - before;
                before = bench::allocations.load();
                t0 = bench::NowUs();
                ownRound();
                ownMs.push_back((bench::NowUs() - t0) / 1000.0 / kAngles);
                ownAllocs += bench::allocations.load() - before;
            }
            const double sdl = bench::Median(sdlMs), own = bench::Median(ownMs);
            std::printf(
                "kernel=turn size=%dx%d drawn=%dx%d sampling=%s sdl_ms=%.4f own_ms=%.4f ratio=%.3f "
                "sdl_allocs_per_turn=%.2f own_allocs_per_turn=%.2f\n",
                size.srcW, size.srcH, size.dstW, size.dstH,
                sampling == TurnRaster::Sampling::Nearest ? "nearest" : "linear", sdl, own, own / sdl,
                static_cast<double>(sdlAllocs) / (kRounds * kAngles),
                static_cast<double>(ownAllocs) / (kRounds * kAngles));
            // The condition depends on the sum, which keeps the reads above alive while hardly
            // ever printing anything.
            if (sink == 0xFFFFFFFFu) std::printf("# %u\n", sink);
            SDL_DestroyTexture(made);
            SDL_DestroyTexture(source);
        }
    }
    FreeTurning(window, renderer);
    // The renderer draws into the surface, so it's destroyed first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(window);
    return 0;
}
