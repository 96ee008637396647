#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/TurnRaster.h"

namespace {
using Sampling = TurnRaster::Sampling;

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    PixelView View() { return {pixels.data(), w, h, w}; }
};

/// The picture inside rows wider than it, the spare pixels of which must not be read.
struct Padded {
    static constexpr int kSpare = 3;
    std::vector<std::uint32_t> pixels;
    PixelView view;
    explicit Padded(const Picture& p)
        : pixels(static_cast<std::size_t>((p.w + kSpare) * p.h), 0x7F00FF00u),
          view{pixels.data(), p.w, p.h, p.w + kSpare} {
        for (int y = 0; y < p.h; ++y)
            std::copy_n(p.pixels.begin() + y * p.w, p.w, pixels.begin() + y * (p.w + kSpare));
    }
};

/// Straight-alpha pixels of every kind: any colour under any alpha, 0 and 255 included.
Picture Noise(int w, int h, std::mt19937& rng) {
    Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    std::uniform_int_distribution<std::uint32_t> any;
    std::uniform_int_distribution<int> kind(0, 3);
    for (std::uint32_t& px : p.pixels) {
        const std::uint32_t rgb = any(rng) & 0xFFFFFFu;
        switch (kind(rng)) {
            case 0:
                px = rgb;
                break;  // clear, with a colour
            case 1:
                px = 0xFF000000u | rgb;
                break;  // opaque
            default:
                px = any(rng);
                break;
        }
    }
    return p;
}

/// A soft disc as shape pictures are: clear corners, a ramp of alpha at the edge.
Picture Disc(int w, int h) {
    Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const double a = std::clamp((0.5 - std::sqrt(dx * dx + dy * dy)) * 4.0 * w, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(a * 255.0 + 0.5);
            p.pixels[static_cast<std::size_t>(y * w + x)] = (alpha << 24) | 0x30A0F0u;
        }
    return p;
}

/// What the painter does today to turn a texture: a software renderer, a cleared render-target texture, the
/// source copied without blending, turned by `angle` as SDL is given it.
std::vector<std::uint32_t> SdlTurned(const Picture& source, int texW, int texH, SDL_Rect inside, double angle,
                                     Sampling sampling) {
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, source.w, source.h);
    SDL_UpdateTexture(texture, nullptr, source.pixels.data(), source.w * 4);
    SDL_SetTextureScaleMode(texture,
                            sampling == Sampling::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_Texture* made =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, texW, texH);
    SDL_SetRenderTarget(renderer, made);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    if (angle == 0.0) {
        SDL_RenderCopy(renderer, texture, nullptr, &inside);
    } else {
        SDL_RenderCopyEx(renderer, texture, nullptr, &inside, angle, nullptr, SDL_FLIP_NONE);
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH),
                                   0xDEADBEEFu);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), texW * 4);
    SDL_DestroyTexture(made);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(window);
    return out;
}

struct Case {
    int srcW, srcH;  // the texture
    int dstW, dstH;  // the size it is drawn at
    double angle;    // as SDL is given it
    Sampling sampling;
    int dx = 0, dy = 0;  // `inside` moved this far from where the painter puts it (reaching out, when large)
};

std::string Describe(const Case& c) {
    std::ostringstream s;
    s << c.srcW << "x" << c.srcH << " drawn " << c.dstW << "x" << c.dstH << " angle " << c.angle
      << (c.sampling == Sampling::Nearest ? " nearest" : " linear") << " moved " << c.dx << "," << c.dy;
    return s.str();
}

/// Turns `source` both ways, in a target with room for the corners as the painter makes it, and compares
/// every byte. Returns whether they agree; the first difference is reported.
bool SameAsSdl(TurnRaster& raster, Picture& source, const Case& c) {
    const double rad = c.angle * 3.14159265358979323846 / 180.0;
    const double co = std::fabs(std::cos(rad)), si = std::fabs(std::sin(rad));
    const int w = static_cast<int>(std::ceil(c.dstW * co + c.dstH * si)) + 4;
    const int h = static_cast<int>(std::ceil(c.dstW * si + c.dstH * co)) + 4;
    const int marginX = std::max((w - c.dstW + 1) / 2, 0), marginY = std::max((h - c.dstH + 1) / 2, 0);
    const int texW = c.dstW + 2 * marginX, texH = c.dstH + 2 * marginY;
    const SDL_Rect inside{marginX + c.dx, marginY + c.dy, c.dstW, c.dstH};
    const std::vector<std::uint32_t> want = SdlTurned(source, texW, texH, inside, c.angle, c.sampling);
    // A pitch wider than the target, whose spare pixels must stay as they are.
    const int pitch = texW + 3;
    std::vector<std::uint32_t> got(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(texH),
                                   0xA5A5A5A5u);
    const Padded padded(source);
    raster.Turn({got.data(), texW, texH, pitch}, padded.view, {inside.x, inside.y, inside.w, inside.h},
                c.angle, c.sampling);
    for (int y = 0; y < texH; ++y)
        for (int x = 0; x < pitch; ++x) {
            const std::uint32_t g = got[static_cast<std::size_t>(y * pitch + x)];
            const std::uint32_t e = x < texW ? want[static_cast<std::size_t>(y * texW + x)] : 0xA5A5A5A5u;
            if (g != e) {
                ADD_FAILURE() << Describe(c) << ": pixel " << x << "," << y << " of " << texW << "x" << texH
                              << " is " << std::hex << g << ", SDL gives " << e;
                return false;
            }
        }
    return true;
}
}  // namespace

// The cases the painter meets and the edges of SDL's arithmetic: no turn, tiny turns, exact quarter turns
// (SDL's own path), the steps a box walks as it is hit, whole turns, scaling up and down, one-pixel pictures,
// both samplings.
TEST(TurnRaster, GivesSdlsPictureToTheByte) {
    std::mt19937 rng(16);
    const Case cases[] = {
        {1, 1, 1, 1, 30.0, Sampling::Nearest},
        {1, 1, 5, 3, -45.0, Sampling::Linear},
        {1, 1, 5, 3, -45.0, Sampling::Nearest},
        {2, 1, 1, 2, 17.0, Sampling::Linear},
        {7, 5, 7, 5, 0.0, Sampling::Nearest},
        {7, 5, 12, 9, 0.0, Sampling::Linear},
        {7, 5, 4, 3, 0.0, Sampling::Nearest},
        {7, 5, 7, 5, -0.01, Sampling::Nearest},
        {7, 5, 7, 5, 0.01, Sampling::Linear},
        {9, 9, 9, 9, 1e-7, Sampling::Nearest},
        {9, 9, 9, 9, -1e-7, Sampling::Linear},
        {8, 6, 8, 6, 90.0, Sampling::Nearest},
        {8, 6, 8, 6, -90.0, Sampling::Linear},
        {8, 6, 11, 5, 180.0, Sampling::Linear},
        {8, 6, 11, 5, 270.0, Sampling::Nearest},
        {8, 6, 11, 5, -270.0, Sampling::Nearest},
        {8, 6, 8, 6, 360.0, Sampling::Nearest},
        {8, 6, 10, 6, -720.0, Sampling::Linear},
        {30, 30, 30, 30, -20.0, Sampling::Nearest},
        {30, 30, 30, 30, -40.0, Sampling::Linear},
        {30, 30, 45, 45, -60.0, Sampling::Nearest},
        {30, 30, 21, 21, 80.0, Sampling::Linear},
        {40, 12, 63, 17, 45.0, Sampling::Linear},
        {40, 12, 17, 63, -135.0, Sampling::Nearest},
        {13, 31, 13, 31, 12345.678, Sampling::Linear},
        {13, 31, 26, 62, -98765.4321, Sampling::Nearest},
        {10, 10, 10, 10, 33.0, Sampling::Nearest, -9, 4},  // reaching out of the target
        {10, 10, 14, 8, 0.0, Sampling::Linear, 7, -6},
        {10, 10, 14, 8, 0.0, Sampling::Nearest, -100, 0},  // wholly outside
    };
    TurnRaster raster;
    for (const Case& c : cases) {
        Picture source = Noise(c.srcW, c.srcH, rng);
        if (!SameAsSdl(raster, source, c)) return;
    }
    // A shape picture as the painter turns it, by every step of 20 degrees a box walks through.
    Picture disc = Disc(48, 48);
    for (int step = -18; step <= 18; ++step)
        for (Sampling s : {Sampling::Nearest, Sampling::Linear})
            if (!SameAsSdl(raster, disc, {48, 48, 52, 50, -20.0 * step, s})) return;
}

TEST(TurnRaster, GivesSdlsPictureForAnySizeAndAngle) {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> side(1, 40), kind(0, 5), shift(-12, 12);
    std::uniform_real_distribution<double> wide(-720.0, 720.0), tiny(-0.05, 0.05);
    TurnRaster raster;
    for (int i = 0; i < 240; ++i) {
        Case c{side(rng), side(rng), side(rng),
               side(rng), 0.0,       i % 2 == 0 ? Sampling::Nearest : Sampling::Linear};
        switch (kind(rng)) {
            case 0:
                c.angle = tiny(rng);
                break;
            case 1:
                c.angle = 90.0 * shift(rng);
                break;
            case 2:
                c.angle = 20.0 * shift(rng) + tiny(rng);
                break;
            default:
                c.angle = wide(rng);
                break;
        }
        if (i % 5 == 0) {
            c.dx = shift(rng);
            c.dy = shift(rng);
        }
        Picture source = Noise(c.srcW, c.srcH, rng);
        if (!SameAsSdl(raster, source, c)) return;
    }
}

// Nothing to draw leaves the target cleared, as the renderer's clear does.
TEST(TurnRaster, EmptyDrawsLeaveTheTargetCleared) {
    std::mt19937 rng(5);
    Picture source = Noise(6, 6, rng);
    TurnRaster raster;
    for (const PixelRect inside : {PixelRect{2, 2, 0, 5}, PixelRect{2, 2, 5, -1}}) {
        std::vector<std::uint32_t> got(100, 0x12345678u);
        raster.Turn({got.data(), 10, 10, 10}, source.View(), inside, 30.0, Sampling::Nearest);
        EXPECT_EQ(std::count(got.begin(), got.end(), 0u), 100);
    }
    std::vector<std::uint32_t> got(100, 0x12345678u);
    raster.Turn({got.data(), 10, 10, 10}, source.View(), {2, 2, 5, 5}, std::nan(""), Sampling::Linear);
    EXPECT_EQ(std::count(got.begin(), got.end(), 0u), 100);
}

namespace {
/// A software renderer on an RGB888 surface holding `background`, as the game's window and pictures are.
struct Screen {
    int w, h;
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Screen(int width, int height, const std::vector<std::uint32_t>& background)
        : w(width),
          h(height),
          surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        background.data() + static_cast<std::size_t>(y * w), static_cast<std::size_t>(w) * 4);
    }
    ~Screen() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::uint32_t At(int x, int y) const {
        return static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
};

struct FreeCase {
    float corners[8];
    int srcW, srcH;
    std::uint8_t alpha;
    Sampling sampling;
    PixelRect clip;  // w == 0: none
};

/// The corners of `dst` turned counter-clockwise by `angle` about its centre, as the painter turns particles.
void TurnedCorners(PixelRect dst, float angle, float out[8]) {
    const float rad = -angle * 3.14159265f / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    const float cx = static_cast<float>(dst.x) + static_cast<float>(dst.w) * 0.5f;
    const float cy = static_cast<float>(dst.y) + static_cast<float>(dst.h) * 0.5f;
    const float hx = static_cast<float>(dst.w) * 0.5f, hy = static_cast<float>(dst.h) * 0.5f;
    static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float x = kCorners[i][0] * hx, y = kCorners[i][1] * hy;
        out[2 * i] = cx + x * c - y * sn;
        out[2 * i + 1] = cy + x * sn + y * c;
    }
}

/// Draws the case both ways over the same background and compares every byte of the screen.
bool SameAsSdlGeometry(TurnRaster& raster, const FreeCase& c, std::mt19937& rng, int screenW = 64,
                       int screenH = 48) {
    Picture source = Noise(c.srcW, c.srcH, rng);
    std::vector<std::uint32_t> background(static_cast<std::size_t>(screenW * screenH));
    std::uniform_int_distribution<std::uint32_t> any;
    for (std::uint32_t& p : background) p = any(rng);
    Screen sdl(screenW, screenH, background);
    SDL_Texture* texture =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.srcW, c.srcH);
    SDL_UpdateTexture(texture, nullptr, source.pixels.data(), c.srcW * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture,
                            c.sampling == Sampling::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    PixelRect clip{0, 0, screenW, screenH};
    if (c.clip.w != 0) {
        const SDL_Rect r{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
        SDL_RenderSetClipRect(sdl.renderer, &r);
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        clip = {x0, y0, std::min(r.x + r.w, screenW) - x0, std::min(r.y + r.h, screenH) - y0};
    }
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {c.corners[2 * i], c.corners[2 * i + 1]};
        v[i].color = {255, 255, 255, c.alpha};
        v[i].tex_coord = {kUv[i][0], kUv[i][1]};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl.renderer, texture, v, 4, kIndices, 6);
    SDL_RenderFlush(sdl.renderer);
    SDL_DestroyTexture(texture);

    const Padded padded(source);
    raster.CopyTurnedFree({background.data(), screenW, screenH, screenW}, clip, padded.view, c.corners,
                          c.alpha, c.sampling);
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x) {
            const std::uint32_t g = background[static_cast<std::size_t>(y * screenW + x)], e = sdl.At(x, y);
            if (g != e) {
                std::ostringstream s;
                for (float f : c.corners) s << f << " ";
                ADD_FAILURE() << "corners " << s.str() << "source " << c.srcW << "x" << c.srcH << " alpha "
                              << int{c.alpha} << (c.sampling == Sampling::Nearest ? " nearest" : " linear")
                              << " clip " << c.clip.x << "," << c.clip.y << " " << c.clip.w << "x" << c.clip.h
                              << ": pixel " << x << "," << y << " is " << std::hex << g << ", SDL gives "
                              << e;
                return false;
            }
        }
    return true;
}
}  // namespace

// Particles turned as two triangles: every angle the painter may give (exact quarter turns, where SDL finds
// an upright rectangle and copies it instead, tiny and large ones), sizes, alphas, clipping and the screen's
// edges.
TEST(TurnRaster, FreeTurningGivesSdlsGeometryToTheByte) {
    std::mt19937 rng(77);
    TurnRaster raster;
    const float angles[] = {0.01f,  -0.01f, 17.5f,   45.0f,   90.0f,   -90.0f,
                            180.0f, 270.0f, 359.99f, 1234.5f, -3600.0f};
    int i = 0;
    for (float angle : angles)
        for (const PixelRect dst :
             {PixelRect{20, 10, 16, 16}, PixelRect{5, 7, 23, 9}, PixelRect{-6, 30, 14, 30}}) {
            FreeCase c{{}, 16, 16, static_cast<std::uint8_t>(i % 3 == 0 ? 255 : 37 * i), Sampling::Nearest,
                       {}};
            if (i % 2 == 1) c.sampling = Sampling::Linear;
            if (i % 4 == 2) c.clip = {8, 4, 40, 30};
            if (dst.w != 16) {
                c.srcW = 9;
                c.srcH = 13;
            }
            TurnedCorners(dst, angle, c.corners);
            ++i;
            if (!SameAsSdlGeometry(raster, c, rng)) return;
        }
}

// Any corners: upright rectangles the right way and reversed (copied, scaled, flipped), crossed ones SDL
// fills, random quadrilaterals and points, all cut by clips and by the screen.
TEST(TurnRaster, FreeTurningGivesSdlsGeometryForAnyCorners) {
    std::mt19937 rng(404);
    TurnRaster raster;
    std::uniform_real_distribution<float> pos(-20.0f, 84.0f);
    std::uniform_int_distribution<int> side(1, 24), kind(0, 5), alphas(0, 255), coord(-10, 70);
    // Crossed corners: the first triangle's third vertex is the second one's bottom-right; SDL fills.
    const FreeCase crossed{{3, 4, 30, 4, 3, 20, 30, 20}, 8, 8, 200, Sampling::Nearest, {}};
    if (!SameAsSdlGeometry(raster, crossed, rng)) return;
    for (int n = 0; n < 300; ++n) {
        FreeCase c{{},
                   side(rng),
                   side(rng),
                   static_cast<std::uint8_t>(alphas(rng)),
                   alphas(rng) % 2 == 0 ? Sampling::Nearest : Sampling::Linear,
                   {}};
        if (n % 3 == 0) c.clip = {coord(rng) / 2, coord(rng) / 2, side(rng) * 2, side(rng) * 2};
        const int k = kind(rng);
        if (k <= 2) {
            // An upright rectangle, its corners walked from any of the four (reversed copies flip).
            const float x0 = std::round(pos(rng) * 2) / 2, y0 = std::round(pos(rng) * 2) / 2;
            const float x1 = x0 + static_cast<float>(side(rng)) + (k == 2 ? 0.25f : 0.0f),
                        y1 = y0 + side(rng);
            const float box[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const int start = kind(rng) % 4;
            for (int i = 0; i < 4; ++i) {
                const int j = (k == 1 ? start + 4 - i : start + i) % 4;
                c.corners[2 * i] = box[j][0];
                c.corners[2 * i + 1] = box[j][1];
            }
        } else if (k == 3) {
            TurnedCorners({coord(rng), coord(rng), side(rng), side(rng)}, pos(rng) * 10.0f, c.corners);
        } else {
            for (float& f : c.corners) f = pos(rng);
        }
        if (!SameAsSdlGeometry(raster, c, rng)) return;
    }
}
