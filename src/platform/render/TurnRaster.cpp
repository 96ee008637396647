#include "platform/render/TurnRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/SoftBlitRows.h"
#include "platform/render/SoftStretch.h"

// Every step below is the one SDL 2.26.5's software renderer takes for SDL_RenderCopyEx (SW_RenderCopyEx) and
// SDL_RenderCopy of a texture without blending, so that the pictures are the same to the byte; the tests
// compare the two. For a texture without blending SDL scales the source to the drawn size (SDL_SoftStretch
// or, sampling linearly, SDL_SoftStretchLinear), turns it (SDLgfx_rotateSurface) and then, through a mask and
// two blits, leaves every pixel of the turned picture, all 32 bits, in the cleared target; pixels the turned
// picture does not reach stay cleared. Here the same picture is computed straight into the target.
//
// The turning is an altered version of SDL's SDL_rotate.c, which carries this notice:
//   Copyright (C) 2001-2011  Andreas Schiffler
//   This software is provided 'as-is', without any express or implied warranty. In no event will the authors
//   be held liable for any damages arising from the use of this software.
//   Permission is granted to anyone to use this software for any purpose, including commercial applications,
//   and to alter it and redistribute it freely, subject to the following restrictions:
//   1. The origin of this software must not be misrepresented; you must not claim that you wrote the original
//      software. If you use this software in a product, an acknowledgment in the product documentation would
//      be appreciated but is not required.
//   2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the
//      original software.
//   3. This notice may not be removed or altered from any source distribution.
// The nearest scaling follows SDL's SDL_stretch.c and SDL_render_sw.c (Copyright (C) 1997-2023 Sam Lantinga
// <slouken@libsdl.org>), under the same terms.
namespace {
constexpr double kPiSdl = 3.14159265358979323846264338327950288;
constexpr int kMaxScaledSide = 65535;

/// (int)v as x86-64 computes it: a value out of range gives INT_MIN (C leaves it undefined).
int Truncate(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
}

/// Whether `angle` is a whole number of `part`s, tested as SDL tests it: (int)(angle / part) == angle / part.
bool WholeParts(double angle, double part, int* count) {
    const double parts = angle / part;
    const int n = Truncate(parts);
    if (count != nullptr) *count = n;
    return static_cast<double>(n) == parts;
}

/// The box of the turned picture and the turn's sine and cosine (SDLgfx_rotozoomSurfaceSizeTrig).
struct TurnBox {
    int x = 0, y = 0, w = 0, h = 0;
    double cosine = 1.0, sine = 0.0;
};

TurnBox BoxOf(int width, int height, double angle, double centreX, double centreY) {
    const double radians = angle * (kPiSdl / 180.0);
    const double sinangle = std::sin(radians);
    const double cosangle = std::cos(radians);
    // Each corner pixel's centre, turned about the centre.
    auto turnX = [&](double sx, double sy) {
        sx -= centreX;
        sy -= centreY;
        return cosangle * sx - sinangle * sy + centreX;
    };
    auto turnY = [&](double sx, double sy) {
        sx -= centreX;
        sy -= centreY;
        return sinangle * sx + cosangle * sy + centreY;
    };
    auto lower = [](double a, double b) { return a < b ? a : b; };
    auto upper = [](double a, double b) { return a > b ? a : b; };
    const double x0 = turnX(0.5, 0.5), y0 = turnY(0.5, 0.5);
    const double x1 = turnX(width - 0.5, 0.5), y1 = turnY(width - 0.5, 0.5);
    const double x2 = turnX(0.5, height - 0.5), y2 = turnY(0.5, height - 0.5);
    const double x3 = turnX(width - 0.5, height - 0.5), y3 = turnY(width - 0.5, height - 0.5);
    const int minx = Truncate(std::floor(lower(lower(x0, x1), lower(x2, x3))));
    const int maxx = Truncate(std::ceil(upper(upper(x0, x1), upper(x2, x3))));
    const int miny = Truncate(std::floor(lower(lower(y0, y1), lower(y2, y3))));
    const int maxy = Truncate(std::ceil(upper(upper(y0, y1), upper(y2, y3))));
    TurnBox box;
    box.x = minx;
    box.y = miny;
    box.w = maxx - minx;
    box.h = maxy - miny;
    // The turn is taken clockwise, hence the sine's sign.
    box.sine = -sinangle;
    box.cosine = cosangle;
    int quarters = 0;
    if (WholeParts(angle, 90.0, &quarters)) {
        quarters %= 4;
        if (quarters < 0) quarters += 4;
        if ((quarters & 1) != 0) {
            box.w = height;
            box.h = width;
            box.cosine = 0;
            box.sine = quarters == 1 ? -1 : 1;
        } else {
            box.w = width;
            box.h = height;
            box.cosine = quarters == 0 ? 1 : -1;
            box.sine = 0;
        }
    }
    return box;
}

/// Writes zeros to `n` pixels.
void Clear(std::uint32_t* p, int n) {
    if (n > 0) std::memset(p, 0, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
}

/// The pixel between the four at `sp` (two of a row, the two under them), `ex` and `ey` 65536ths of the way
/// right and down, as transformSurfaceRGBA weighs each channel: across both rows first, then down, every
/// step cut down to a whole value.
inline std::uint32_t Between(const std::uint32_t* sp, std::ptrdiff_t pitch, int ex, int ey) {
#if defined(__SSE2__)
    // floor(d * f / 65536) for d of -255..255 and f of 0..65535 in 16-bit lanes: the signed high product
    // reads f of 32768 or more as f - 65536, which takes d off.
    auto weigh = [](__m128i d, int f) {
        const __m128i fraction = _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(f)));
        return _mm_add_epi16(_mm_mulhi_epi16(d, fraction), _mm_and_si128(d, _mm_srai_epi16(fraction, 15)));
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sp)), zero);
    const __m128i lower =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sp + pitch)), zero);
    const __m128i left = _mm_unpacklo_epi64(upper, lower), right = _mm_unpackhi_epi64(upper, lower);
    const __m128i across =
        _mm_add_epi16(left, weigh(_mm_sub_epi16(right, left), ex));  // upper row | lower row
    const __m128i below = _mm_unpackhi_epi64(across, across);
    const __m128i v = _mm_add_epi16(across, weigh(_mm_sub_epi16(below, across), ey));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    const std::uint32_t c00 = sp[0], c01 = sp[1], c10 = sp[pitch], c11 = sp[pitch + 1];
    std::uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a00 = static_cast<int>((c00 >> shift) & 0xFFu),
                  a01 = static_cast<int>((c01 >> shift) & 0xFFu);
        const int a10 = static_cast<int>((c10 >> shift) & 0xFFu),
                  a11 = static_cast<int>((c11 >> shift) & 0xFFu);
        const int t1 = ((((a01 - a00) * ex) >> 16) + a00) & 0xFF;
        const int t2 = ((((a11 - a10) * ex) >> 16) + a10) & 0xFF;
        v |= static_cast<std::uint32_t>(((((t2 - t1) * ey) >> 16) + t1) & 0xFF) << shift;
    }
    return v;
#endif
}

/// Places a w x h picture with its top-left corner at (left, top) into the target, clipped; every other
/// target pixel is cleared. `row(y, x0, x1, out)` writes the picture's pixels x0..x1-1 of its row y to `out`.
template <typename RowWriter>
void Place(PixelView target, int left, int top, int w, int h, RowWriter row) {
    const int x0 = std::max(left, 0);
    const int x1 = static_cast<int>(std::max(
        std::min(static_cast<long>(left) + w, static_cast<long>(target.width)), static_cast<long>(x0)));
    const long bottom = static_cast<long>(top) + h;
    for (int ty = 0; ty < target.height; ++ty) {
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitch;
        if (ty < top || ty >= bottom || x1 <= x0) {
            Clear(out, target.width);
            continue;
        }
        Clear(out, x0);
        row(ty - top, x0 - left, x1 - left, out + x0);
        Clear(out + x1, target.width - x1);
    }
}
}  // namespace

void TurnRaster::Reserve(int w, int h) {
    const std::size_t across = static_cast<std::size_t>(std::max(w, 0));
    const std::size_t area = across * static_cast<std::size_t>(std::max(h, 0));
    if (scaled.size() < area) scaled.resize(area);
    if (turned.size() < area) turned.resize(area);
    if (columns.size() < across) columns.resize(across);
}

PixelView TurnRaster::Scaled(const PixelView& source, int w, int h, Sampling sampling) {
    // SDL blits a picture of the drawn size as it is (SDL_BlitSurface).
    if (source.width == w && source.height == h) return source;
    if (columns.size() < static_cast<std::size_t>(w)) columns.resize(static_cast<std::size_t>(w));
    if (scaled.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        scaled.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const PixelView out{scaled.data(), w, h, w};
    const int sw = source.width, sh = source.height;
    if (sampling == Sampling::Nearest) {
        // SDL_SoftStretch (scale_mat_nearest_4): 16.16 steps from half a step in.
        const std::uint32_t incx = static_cast<std::uint32_t>((sw << 16) / w);
        const std::uint32_t incy = static_cast<std::uint32_t>((sh << 16) / h);
        std::uint32_t posx = incx / 2;
        for (int x = 0; x < w; ++x, posx += incx)
            columns[static_cast<std::size_t>(x)] = static_cast<int>(posx >> 16);
        std::uint32_t posy = incy / 2;
        for (int y = 0; y < h; ++y, posy += incy) {
            const std::uint32_t* in = source.pixels + static_cast<std::ptrdiff_t>(posy >> 16) * source.pitch;
            std::uint32_t* o = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
            for (int x = 0; x < w; ++x) o[x] = in[columns[static_cast<std::size_t>(x)]];
        }
        return out;
    }
    // SDL_SoftStretchLinear.
    SoftStretch::Linear(source, {0, 0, sw, sh}, out);
    return out;
}

void TurnRaster::Turn(PixelView target, const PixelView& source, PixelRect inside, double angle,
                      Sampling sampling) {
    const bool drawn = inside.w > 0 && inside.h > 0 && source.width > 0 && source.height > 0 &&
                       inside.w <= kMaxScaledSide && inside.h <= kMaxScaledSide &&
                       source.width <= kMaxScaledSide && source.height <= kMaxScaledSide &&
                       std::isfinite(angle);
    if (!drawn) {
        Place(target, 0, 0, 0, 0, [](int, int, int, std::uint32_t*) {});
        return;
    }
    // SDL_RenderCopyEx draws a whole number of turns as SDL_RenderCopy: the source scaled into `inside`.
    if (WholeParts(angle, 360.0, nullptr)) {
        const PixelView picture = Scaled(source, inside.w, inside.h, sampling);
        Place(target, inside.x, inside.y, inside.w, inside.h, [&](int y, int x0, int x1, std::uint32_t* out) {
            std::memcpy(out, picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch + x0,
                        static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
        });
        return;
    }
    const PixelView picture = Scaled(source, inside.w, inside.h, sampling);
    const float centreX = static_cast<float>(inside.w) / 2.0f, centreY = static_cast<float>(inside.h) / 2.0f;
    const TurnBox box = BoxOf(inside.w, inside.h, angle, centreX, centreY);
    if (box.w <= 0 || box.h <= 0) {
        Place(target, 0, 0, 0, 0, [](int, int, int, std::uint32_t*) {});
        return;
    }
    const long left = static_cast<long>(inside.x) + box.x, top = static_cast<long>(inside.y) + box.y;
    if (left < INT_MIN / 2 || left > INT_MAX / 2 || top < INT_MIN / 2 || top > INT_MAX / 2) {
        Place(target, 0, 0, 0, 0, [](int, int, int, std::uint32_t*) {});
        return;
    }
    const int pw = picture.width, ph = picture.height;
    const std::uint32_t* px = picture.pixels;
    const std::ptrdiff_t pitch = picture.pitch;
    int quarters = 0;
    if (WholeParts(angle, 90.0, &quarters)) {
        // A whole number of quarter turns: the pixels are moved, not sampled (transformSurfaceRGBA90).
        quarters %= 4;
        if (quarters < 0) quarters += 4;
        Place(target, static_cast<int>(left), static_cast<int>(top), box.w, box.h,
              [&](int y, int x0, int x1, std::uint32_t* out) {
                  for (int x = x0; x < x1; ++x) {
                      std::uint32_t v;
                      switch (quarters) {
                          case 0:
                              v = px[y * pitch + x];
                              break;
                          case 1:
                              v = px[(ph - 1 - x) * pitch + y];
                              break;
                          case 2:
                              v = px[(ph - 1 - y) * pitch + (pw - 1 - x)];
                              break;
                          default:
                              v = px[x * pitch + (pw - 1 - y)];
                              break;
                      }
                      *out++ = v;
                  }
              });
        return;
    }
    // transformSurfaceRGBA: each turned pixel's centre walks the source in 16.16 steps.
    const int isin = Truncate(box.sine * 65536.0), icos = Truncate(box.cosine * 65536.0);
    const int cx = Truncate(static_cast<double>(centreX) * 65536.0),
              cy = Truncate(static_cast<double>(centreY) * 65536.0);
    constexpr int kHalf = 1 << 15;
    auto sampled = [&](auto sample) {
        Place(target, static_cast<int>(left), static_cast<int>(top), box.w, box.h,
              [&](int y, int x0, int x1, std::uint32_t* out) {
                  const double srcX = static_cast<double>(box.x + 0) + 0.5 - static_cast<double>(centreX);
                  const double srcY = static_cast<double>(box.y + y) + 0.5 - static_cast<double>(centreY);
                  int sdx = Truncate((icos * srcX - isin * srcY) + cx - kHalf) + x0 * icos;
                  int sdy = Truncate((isin * srcX + icos * srcY) + cy - kHalf) + x0 * isin;
                  for (int x = x0; x < x1; ++x, sdx += icos, sdy += isin) *out++ = sample(sdx, sdy);
              });
    };
    if (sampling == Sampling::Nearest) {
        sampled([&](int sdx, int sdy) {
            const int dx = sdx >> 16, dy = sdy >> 16;
            return (static_cast<unsigned>(dx) < static_cast<unsigned>(pw) &&
                    static_cast<unsigned>(dy) < static_cast<unsigned>(ph))
                       ? px[dy * pitch + dx]
                       : 0u;
        });
        return;
    }
    // Sampling linearly: the four pixels around, weighed by the 16-bit fractions; the last column and row of
    // the source are never a top-left one, so the picture stops short of them.
    sampled([&](int sdx, int sdy) {
        const int dx = sdx >> 16, dy = sdy >> 16;
        if (!(dx > -1 && dy > -1 && dx < pw - 1 && dy < ph - 1)) return 0u;
        return Between(px + dy * pitch + dx, pitch, sdx & 0xFFFF, sdy & 0xFFFF);
    });
}

// Free turning: SDL_RenderGeometry of two textured triangles on a software renderer
// (SDL_SW_RenderGeometryRaw, SW_QueueGeometry, SDL_SW_BlitTriangle and SDL_BlitTriangle_Slow of SDL's
// SDL_render.c and SDL_triangle.c, Copyright (C) 1997-2023 Sam Lantinga <slouken@libsdl.org>, under the terms
// above).
namespace {
// The vertices' texture coordinates; the triangles are 0 1 2 and 0 2 3.
constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Source pixels of a triangle's row gathered at a time.
constexpr int kRunPiece = 64;

/// A vertex in SDL's triangle units: whole pixels times two (its positions are cut to whole pixels first).
struct TrianglePoint {
    std::int64_t x = 0, y = 0;
};

/// AB x AC.
std::int64_t Cross(TrianglePoint a, TrianglePoint b, std::int64_t cx, std::int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

/// The top-left rule: pixels on a top or left edge belong to the triangle, on others to the neighbour.
bool TopLeft(TrianglePoint a, TrianglePoint b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

/// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/// An int multiplication as SDL's wraps when it overflows.
std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

/// A source coordinate as SDL computes it, n / area cut towards zero, walked in steps of n without dividing:
/// n is kept as q * area + r with 0 <= r < area.
struct Walk {
    std::int64_t q = 0, r = 0;
    void Start(std::int64_t n, std::int64_t area) {
        q = FloorDiv(n, area);
        r = n - q * area;
    }
    /// q and r of a step.
    static Walk Step(std::int64_t step, std::int64_t area) {
        Walk w;
        w.Start(step, area);
        return w;
    }
    void Add(const Walk& step, std::int64_t area) {
        q += step.q;
        r += step.r;
        const std::int64_t carry = r >= area ? 1 : 0;  // without a branch: carries come irregularly
        r -= area & -carry;
        q += carry;
    }
    /// The quotient cut towards zero, as C divides.
    std::int64_t Value() const { return q + ((q < 0 && r != 0) ? 1 : 0); }
};

/// One triangle of `source` blended into an RGB888 target with alpha mod `alpha` (SDL_SW_BlitTriangle of a
/// texture in SDL_BLENDMODE_BLEND with one vertex colour, white with that alpha, taking
/// SDL_BlitTriangle_Slow).
void BlendTriangle(PixelView target, PixelRect clip, const PixelView& source, TrianglePoint s0,
                   TrianglePoint s1, TrianglePoint s2, TrianglePoint d0, TrianglePoint d1, TrianglePoint d2,
                   unsigned alpha) {
    const std::int64_t signedArea = Cross(d0, d1, d2.x, d2.y);
    if (signedArea == 0) return;
    // The bounding box in pixels, then clipped to the target and to the clip rect.
    const std::int64_t minX = std::min(d0.x, std::min(d1.x, d2.x)),
                       maxX = std::max(d0.x, std::max(d1.x, d2.x));
    const std::int64_t minY = std::min(d0.y, std::min(d1.y, d2.y)),
                       maxY = std::max(d0.y, std::max(d1.y, d2.y));
    std::int64_t rx = minX >> 1, ry = minY >> 1, rw = (maxX - minX) >> 1, rh = (maxY - minY) >> 1;
    auto intersect = [&](std::int64_t bx, std::int64_t by, std::int64_t bw, std::int64_t bh) {
        if (rw <= 0 || rh <= 0 || bw <= 0 || bh <= 0) {
            rw = rh = 0;
            return;
        }
        const std::int64_t x0 = std::max(rx, bx), x1 = std::min(rx + rw, bx + bw);
        const std::int64_t y0 = std::max(ry, by), y1 = std::min(ry + rh, by + bh);
        rx = x0;
        ry = y0;
        rw = x1 - x0;
        rh = y1 - y0;
    };
    intersect(0, 0, target.width, target.height);
    intersect(clip.x, clip.y, clip.w, clip.h);
    if (rw <= 0 || rh <= 0) return;
    // The texture coordinates reach their largest values, which are one past the last pixel: those are taken
    // back by one.
    {
        const std::int64_t sx0 = std::min(s0.x, std::min(s1.x, s2.x)),
                           sx1 = std::max(s0.x, std::max(s1.x, s2.x));
        const std::int64_t sy0 = std::min(s0.y, std::min(s1.y, s2.y)),
                           sy1 = std::max(s0.y, std::max(s1.y, s2.y));
        if (sx1 - sx0 > 0) {
            for (TrianglePoint* s : {&s0, &s1, &s2})
                if (s->x == sx1) --s->x;
        }
        if (sy1 - sy0 > 0) {
            for (TrianglePoint* s : {&s0, &s1, &s2})
                if (s->y == sy1) --s->y;
        }
    }
    const bool clockwise = signedArea > 0;
    const std::int64_t area = clockwise ? signedArea : -signedArea;
    const std::int64_t sign = clockwise ? 1 : -1;
    // Steps of the three edge functions per pixel across and down, and their values at the first pixel's
    // centre.
    const std::int64_t stepX[3] = {sign * ((d1.y - d2.y) * 2), sign * ((d2.y - d0.y) * 2),
                                   sign * ((d0.y - d1.y) * 2)};
    const std::int64_t stepY[3] = {sign * ((d2.x - d1.x) * 2), sign * ((d0.x - d2.x) * 2),
                                   sign * ((d1.x - d0.x) * 2)};
    const std::int64_t px = rx * 2 + 1, py = ry * 2 + 1;
    std::int64_t rowW[3] = {sign * Cross(d1, d2, px, py), sign * Cross(d2, d0, px, py),
                            sign * Cross(d0, d1, px, py)};
    const std::int64_t bias[3] = {TopLeft(d1, d2, clockwise) ? 0 : -1, TopLeft(d2, d0, clockwise) ? 0 : -1,
                                  TopLeft(d0, d1, clockwise) ? 0 : -1};
    const std::int64_t s20x = s0.x - s2.x, s21x = s1.x - s2.x, s20y = s0.y - s2.y, s21y = s1.y - s2.y;
    const std::int64_t baseX = WrapMul(s2.x, area), baseY = WrapMul(s2.y, area);
    // The two source coordinates' numerators step by these across a row and down the rows.
    const Walk acrossX = Walk::Step(stepX[0] * s20x + stepX[1] * s21x, area);
    const Walk acrossY = Walk::Step(stepX[0] * s20y + stepX[1] * s21y, area);
    const Walk downX = Walk::Step(stepY[0] * s20x + stepY[1] * s21x, area);
    const Walk downY = Walk::Step(stepY[0] * s20y + stepY[1] * s21y, area);
    Walk rowSx, rowSy;
    rowSx.Start(rowW[0] * s20x + rowW[1] * s21x + baseX, area);
    rowSy.Start(rowW[0] * s20y + rowW[1] * s21y + baseY, area);
    const std::int64_t lastX = source.width - 1, lastY = source.height - 1;
    const auto blend = SoftBlitRows::Active().blendModulate;
    for (std::int64_t y = 0; y < rh; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(ry + y) * target.pitch + rx;
        std::int64_t w0 = rowW[0] + bias[0], w1 = rowW[1] + bias[1], w2 = rowW[2] + bias[2];
        Walk sxw = rowSx, syw = rowSy;
        auto step = [&] {
            w0 += stepX[0];
            w1 += stepX[1];
            w2 += stepX[2];
            sxw.Add(acrossX, area);
            syw.Add(acrossY, area);
        };
        // Up to the triangle; its pixels in a row are one run.
        std::int64_t x = 0;
        for (; x < rw && (w0 | w1 | w2) < 0; ++x) step();
        // The run's source pixels are gathered and blended in pieces (SDL_BlitTriangle_Slow blends each as
        // SDL_Blit_ARGB8888_RGB888_Modulate_Blend does).
        while (x < rw) {
            std::uint32_t texels[kRunPiece];
            const std::int64_t first = x;
            int n = 0;
            for (; n < kRunPiece && x < rw && (w0 | w1 | w2) >= 0; ++n, ++x, step()) {
                // (Only triangles too large for SDL's own arithmetic reach past the source.)
                const std::int64_t sx = std::clamp(sxw.Value(), std::int64_t{0}, lastX);
                const std::int64_t sy = std::clamp(syw.Value(), std::int64_t{0}, lastY);
                texels[n] = source.pixels[static_cast<std::ptrdiff_t>(sy) * source.pitch + sx];
            }
            if (n > 0) blend(row + first, texels, n, alpha);
            if (n < kRunPiece) break;
        }
        for (int e = 0; e < 3; ++e) rowW[e] += stepY[e];
        rowSx.Add(downX, area);
        rowSy.Add(downY, area);
    }
}
}  // namespace

void TurnRaster::CopyTurnedFree(PixelView target, PixelRect clip, const PixelView& source,
                                const float corners[8], std::uint8_t alpha, Sampling sampling) {
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0 || source.pixels == nullptr ||
        source.width <= 0 || source.height <= 0)
        return;
    auto X = [&](int i) { return corners[2 * i]; };
    auto Y = [&](int i) { return corners[2 * i + 1]; };
    // SDL_SW_RenderGeometryRaw: two triangles sharing two vertices that make an upright rectangle are drawn
    // as a rectangle. A is the second triangle's top-left vertex, B its bottom-right one, C its third, C2 the
    // first triangle's vertex that is neither.
    int a, b;
    {
        const float x0 = X(0), y0 = Y(0), x1 = X(2), y1 = Y(2), x2 = X(3), y2 = Y(3);
        if (x0 <= x1 && y0 <= y1) {
            a = (x0 <= x2 && y0 <= y2) ? 0 : 3;
        } else {
            a = (x1 <= x2 && y1 <= y2) ? 2 : 3;
        }
        if (x0 >= x1 && y0 >= y1) {
            b = (x0 >= x2 && y0 >= y2) ? 0 : 3;
        } else {
            b = (x1 >= x2 && y1 >= y2) ? 2 : 3;
        }
    }
    auto neither = [&](int p, int q, int r) { return (p != a && p != b) ? p : (q != a && q != b) ? q : r; };
    const int c = neither(0, 2, 3), c2 = neither(0, 1, 2);
    auto upright = [&](int third) {
        return (X(a) == X(third) && Y(b) == Y(third)) || (Y(a) == Y(third) && X(b) == X(third));
    };
    if (upright(c) && upright(c2)) {
        CopyUpright(target, clip, source, corners, a, b, alpha, sampling);
        return;
    }
    // SW_QueueGeometry: texture coordinates in whole pixels, positions cut to whole pixels and doubled.
    auto vertex = [&](int i, TrianglePoint* s, TrianglePoint* d) {
        s->x = Truncate(static_cast<double>(kU[i] * static_cast<float>(source.width)));
        s->y = Truncate(static_cast<double>(kV[i] * static_cast<float>(source.height)));
        d->x =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Truncate(static_cast<double>(X(i)))) << 1);
        d->y =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Truncate(static_cast<double>(Y(i)))) << 1);
    };
    static constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : kTriangles) {
        TrianglePoint s[3], d[3];
        for (int i = 0; i < 3; ++i) vertex(t[i], &s[i], &d[i]);
        BlendTriangle(target, clip, source, s[0], s[1], s[2], d[0], d[1], d[2], alpha);
    }
}

void TurnRaster::CopyUpright(PixelView target, PixelRect clip, const PixelView& source,
                             const float corners[8], int a, int b, std::uint8_t alpha, Sampling sampling) {
    const float texW = static_cast<float>(source.width), texH = static_cast<float>(source.height);
    PixelRect s;
    s.x = Truncate(static_cast<double>(kU[a] * texW));
    s.y = Truncate(static_cast<double>(kV[a] * texH));
    s.w = Truncate(static_cast<double>(kU[b] * texW - static_cast<float>(s.x)));
    s.h = Truncate(static_cast<double>(kV[b] * texH - static_cast<float>(s.y)));
    const float dx = corners[2 * a], dy = corners[2 * a + 1];
    const float dw = corners[2 * b] - dx, dh = corners[2 * b + 1] - dy;
    auto whole = [](float v) { return Truncate(static_cast<double>(v)); };
    const PixelRect dst{whole(dx), whole(dy), whole(dw), whole(dh)};
    if (s.w == 0 || s.h == 0) {
        // No texture across: SDL fills the rectangle with the vertex colour.
        if (dw != 0.0f && dh != 0.0f) SoftBlit::FillBlend(target, clip, dst, 255, 255, 255, alpha);
        return;
    }
    const PixelRect texture{0, 0, source.width, source.height};
    auto cut = [](PixelRect r, PixelRect by) {
        const long x0 = std::max<long>(r.x, by.x), y0 = std::max<long>(r.y, by.y);
        const long x1 = std::min<long>(static_cast<long>(r.x) + r.w, static_cast<long>(by.x) + by.w);
        const long y1 = std::min<long>(static_cast<long>(r.y) + r.h, static_cast<long>(by.y) + by.h);
        return PixelRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(x1 - x0, 0L)),
                         static_cast<int>(std::max(y1 - y0, 0L))};
    };
    auto part = [&](PixelRect r) {
        return PixelView{source.pixels + static_cast<std::ptrdiff_t>(r.y) * source.pitch + r.x, r.w, r.h,
                         source.pitch};
    };
    if (s.w > 0 && s.h > 0) {
        // SDL_RenderCopyF: nothing when the rect misses the viewport (the whole target), in floats.
        const PixelRect real = cut(s, texture);
        if (real.w <= 0 || real.h <= 0) return;
        const float x1 = std::min(dx + dw, static_cast<float>(target.width));
        const float y1 = std::min(dy + dh, static_cast<float>(target.height));
        if (!(dw > 0.0f && dh > 0.0f) || x1 <= std::max(dx, 0.0f) || y1 <= std::max(dy, 0.0f)) return;
        if (sampling == Sampling::Nearest || (real.w == dst.w && real.h == dst.h)) {
            SoftBlit::CopyBlend(target, clip, source, real, dst, alpha);
            return;
        }
        // Scaled linearly (SW_RenderCopy): into a picture of the landing size, then blended unscaled.
        PixelRect from = real, to = dst;
        const bool outside = dst.x < 0 || dst.y < 0 || static_cast<long>(dst.x) + dst.w > target.width ||
                             static_cast<long>(dst.y) + dst.h > target.height;
        if (!outside) {
            const PixelRect bounds = cut(clip, {0, 0, target.width, target.height});
            if (!SoftBlit::ClipScaled(source.width, source.height, bounds, from, to)) return;
        }
        if (to.w <= 0 || to.h <= 0) return;
        const PixelView picture = Scaled(part(from), to.w, to.h, Sampling::Linear);
        SoftBlit::CopyBlend(target, clip, picture, {0, 0, to.w, to.h}, to, alpha);
        return;
    }
    // Flipped (SDL_RenderCopyExF by no angle): scaled to the landing size without blending, mirrored, then
    // blended unscaled.
    const bool flipX = s.w < 0, flipY = s.h < 0;
    if (flipX) {
        s.w = -s.w;
        s.x -= s.w;
    }
    if (flipY) {
        s.h = -s.h;
        s.y -= s.h;
    }
    const PixelRect real = cut(s, texture);
    if (real.w <= 0 || real.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    const bool asItIs = real.x == 0 && real.y == 0 && real.w == dst.w && real.h == dst.h &&
                        real.w == source.width && real.h == source.height;
    PixelView picture = asItIs ? source : part(real);
    if (!asItIs) {
        if (real.w == dst.w && real.h == dst.h) {
            // A part at its own size is copied as it is.
            if (scaled.size() < static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h))
                scaled.resize(static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h));
            for (int y = 0; y < dst.h; ++y)
                std::memcpy(scaled.data() + static_cast<std::ptrdiff_t>(y) * dst.w,
                            picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch,
                            static_cast<std::size_t>(dst.w) * sizeof(std::uint32_t));
            picture = {scaled.data(), dst.w, dst.h, dst.w};
        } else {
            picture = Scaled(picture, dst.w, dst.h, sampling);
        }
    }
    const std::size_t area = static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h);
    if (turned.size() < area) turned.resize(area);
    for (int y = 0; y < dst.h; ++y) {
        const std::uint32_t* in =
            picture.pixels + static_cast<std::ptrdiff_t>(flipY ? dst.h - 1 - y : y) * picture.pitch;
        std::uint32_t* out = turned.data() + static_cast<std::ptrdiff_t>(y) * dst.w;
        for (int x = 0; x < dst.w; ++x) out[x] = in[flipX ? dst.w - 1 - x : x];
    }
    SoftBlit::CopyBlend(target, clip, {turned.data(), dst.w, dst.h, dst.w}, {0, 0, dst.w, dst.h}, dst, alpha);
}
