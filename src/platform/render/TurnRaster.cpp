#include "platform/render/TurnRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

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
// The scaling follows SDL's SDL_stretch.c and SDL_render_sw.c (Copyright (C) 1997-2023 Sam Lantinga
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

/// One byte of a pixel.
inline int Channel(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFFu);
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
    const int side = std::max(std::max(w, h), 0);
    const std::size_t area =
        static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
    if (scaled.size() < area) scaled.resize(area);
    if (columns.size() < 3 * static_cast<std::size_t>(side))
        columns.resize(3 * static_cast<std::size_t>(side));
    if (rows.size() < 3 * static_cast<std::size_t>(side)) rows.resize(3 * static_cast<std::size_t>(side));
}

PixelView TurnRaster::Scaled(const PixelView& source, int w, int h, Sampling sampling) {
    // SDL blits a picture of the drawn size as it is (SDL_BlitSurface).
    if (source.width == w && source.height == h) return source;
    const std::size_t side = static_cast<std::size_t>(std::max(w, h));
    if (columns.size() < 3 * side) columns.resize(3 * side);
    if (rows.size() < 3 * side) rows.resize(3 * side);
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
    // SDL_SoftStretchLinear as SDL runs it on x86-64 (scale_mat_SSE): per channel the two rows are weighed in
    // sevenths of a 128th, kept whole, then the two columns, and the sum is cut by 14 bits at once.
    struct Axis {
        int start = 0, step = 0, leftPad = 0, rightPad = 0;
    };
    auto axis = [](int srcN, int dstN) {
        Axis a;
        a.step =
            static_cast<int>((static_cast<std::uint32_t>(srcN) << 16) / static_cast<std::uint32_t>(dstN));
        const long long half = static_cast<long long>(a.step) * 0x8000;
        a.start = static_cast<int>((half + 0x8000) >> 16) - 0x8000;
        int sum = a.start;
        for (int i = 0; i < dstN; ++i, sum += a.step) {
            if (sum < 0) {
                ++a.leftPad;
            } else if (static_cast<int>(static_cast<std::uint32_t>(sum) >> 16) > srcN - 2) {
                ++a.rightPad;
            }
        }
        return a;
    };
    auto frac = [](int fp) { return static_cast<int>(static_cast<std::uint32_t>(fp >> 9) & 127u); };
    // Per output column and row: the first and second source index and the second one's weight (of 128). A
    // padded edge weighs one pixel alone; SDL reads its neighbour with weight 0, here it is not read.
    auto table = [&](std::vector<int>& t, int srcN, int dstN) {
        const Axis a = axis(srcN, dstN);
        int sum = a.start + a.leftPad * a.step;
        for (int i = 0; i < dstN; ++i) {
            int first, second, weight;
            if (i < a.leftPad) {
                first = second = 0;
                weight = 0;
            } else if (i > dstN - 1 - a.rightPad) {
                first = second = srcN - 1;
                weight = 128;
            } else {
                first = static_cast<int>(static_cast<std::uint32_t>(sum) >> 16);
                second = first + 1;
                weight = frac(sum);
                sum += a.step;
            }
            t[3 * static_cast<std::size_t>(i)] = first;
            t[3 * static_cast<std::size_t>(i) + 1] = second;
            t[3 * static_cast<std::size_t>(i) + 2] = weight;
        }
    };
    table(columns, sw, w);
    // Rows advance their sum on every row, padded or not, and weigh a padded row alone.
    {
        const Axis a = axis(sh, h);
        int sum = a.start;
        for (int i = 0; i < h; ++i, sum += a.step) {
            const bool padded = i < a.leftPad || i > h - 1 - a.rightPad;
            int first = static_cast<int>(static_cast<std::uint32_t>(sum) >> 16);
            int weight = frac(sum);
            int second = first + 1;
            if (padded) {
                first = second = i < a.leftPad ? 0 : sh - 1;
                weight = 0;
            }
            rows[3 * static_cast<std::size_t>(i)] = first;
            rows[3 * static_cast<std::size_t>(i) + 1] = second;
            rows[3 * static_cast<std::size_t>(i) + 2] = weight;
        }
    }
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* r0 =
            source.pixels + static_cast<std::ptrdiff_t>(rows[3 * static_cast<std::size_t>(y)]) * source.pitch;
        const std::uint32_t* r1 =
            source.pixels +
            static_cast<std::ptrdiff_t>(rows[3 * static_cast<std::size_t>(y) + 1]) * source.pitch;
        const int fh0 = rows[3 * static_cast<std::size_t>(y) + 2], fh1 = 128 - fh0;
        std::uint32_t* o = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
        for (int x = 0; x < w; ++x) {
            const int c0 = columns[3 * static_cast<std::size_t>(x)],
                      c1 = columns[3 * static_cast<std::size_t>(x) + 1];
            const int fw = columns[3 * static_cast<std::size_t>(x) + 2], fw1 = 128 - fw;
            const std::uint32_t p00 = r0[c0], p10 = r1[c0];
            const std::uint32_t p01 = fw != 0 ? r0[c1] : 0u, p11 = fw != 0 ? r1[c1] : 0u;
            std::uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int left = Channel(p00, shift) * fh1 + Channel(p10, shift) * fh0;
                const int right = Channel(p01, shift) * fh1 + Channel(p11, shift) * fh0;
                v |= static_cast<std::uint32_t>((left * fw1 + right * fw) >> 14) << shift;
            }
            o[x] = v;
        }
    }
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
    auto turned = [&](auto sample) {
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
        turned([&](int sdx, int sdy) {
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
    turned([&](int sdx, int sdy) {
        const int dx = sdx >> 16, dy = sdy >> 16;
        if (!(dx > -1 && dy > -1 && dx < pw - 1 && dy < ph - 1)) return 0u;
        const std::uint32_t* sp = px + dy * pitch + dx;
        const std::uint32_t c00 = sp[0], c01 = sp[1], c10 = sp[pitch], c11 = sp[pitch + 1];
        const int ex = sdx & 0xFFFF, ey = sdy & 0xFFFF;
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a00 = Channel(c00, shift), a01 = Channel(c01, shift);
            const int a10 = Channel(c10, shift), a11 = Channel(c11, shift);
            const int t1 = ((((a01 - a00) * ex) >> 16) + a00) & 0xFF;
            const int t2 = ((((a11 - a10) * ex) >> 16) + a10) & 0xFF;
            v |= static_cast<std::uint32_t>(((((t2 - t1) * ey) >> 16) + t1) & 0xFF) << shift;
        }
        return v;
    });
}
