#include "platform/render/SoftBlit.h"

#include <SDL_pixels.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/SoftBlitRows.h"

// Which rows SDL 2.26.5's software renderer touches, and with which of its blitters, for a fill and
// for a copy: the rect rounding of SW_QueueFillRects and SW_QueueCopy, the clipping of SDL_UpperBlit
// and SDL_PrivateUpperBlitScaled, the nearest stepping of its scaling blitters, and the picture
// SW_RunCommandQueue scales into first when a scaled copy reaches past the target's edges.
//
// The clipping and stepping are an altered version of SDL's, which carries this notice:
//   Copyright (C) 1997-2023 Sam Lantinga <slouken@libsdl.org>
//   This software is provided 'as-is', without any express or implied warranty. In no event
//   will the authors be held liable for any damages arising from the use of this software.
//   Permission is granted to anyone to use this software for any purpose, including
//   commercial applications, and to alter it and redistribute it freely, subject to the
//   following restrictions:
//   1. The origin of this software must not be misrepresented; you must not claim that you
//      wrote the original software. If you use this software in a product, an acknowledgment
//      in the product documentation would be appreciated but is not required.
//   2. Altered source versions must be plainly marked as such, and must not be misrepresented
//      as being the original software.
//   3. This notice may not be removed or altered from any source distribution.
namespace {
using SoftBlitRows::Kernels;

// SDL refuses to scale from or to more than this many pixels across or down.
constexpr int kMaxScaled = 65535;
// Its scaling step (size << 16) overflows an int from this source size on.
constexpr int kMaxScaledSource = 32767;
// Sampled source pixels are gathered this many at a time before they are blended.
constexpr int kChunk = 256;

const Kernels* ChooseKernels() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &SoftBlitRows::kAvx2;
    if (__builtin_cpu_supports("sse2")) return &SoftBlitRows::kSse2;
#endif
    return &SoftBlitRows::kPortable;
}

const Kernels*& Active() {
    static const Kernels* active = ChooseKernels();
    return active;
}

bool Empty(const PixelRect& r) {
    return r.w <= 0 || r.h <= 0;
}

PixelRect Whole(const PixelView& view) {
    return {0, 0, view.width, view.height};
}

// SDL_IntersectRect, with its results for empty and for disjoint rects.
bool Intersect(const PixelRect& a, const PixelRect& b, PixelRect& out) {
    if (Empty(a) || Empty(b)) {
        out.w = 0;
        out.h = 0;
        return false;
    }
    const long long x0 = std::max<long long>(a.x, b.x);
    const long long x1 =
        std::min<long long>(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
    const long long y0 = std::max<long long>(a.y, b.y);
    const long long y1 =
        std::min<long long>(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return !Empty(out);
}

bool Overlaps(const PixelRect& a, const PixelRect& b) {
    PixelRect unused;
    return Intersect(a, b, unused);
}

std::uint32_t* Row(const PixelView& view, long long x, long long y) {
    return view.pixels + y * view.pitch + x;
}

bool Drawable(const PixelView& target) {
    return target.pixels != nullptr && target.width > 0 && target.height > 0;
}

// SW_QueueFillRects makes every rect at least one pixel across and down; SDL_SetClipRect keeps the
// clip inside the surface.
bool FillArea(const PixelView& target, const PixelRect& clip, PixelRect rect, PixelRect& area) {
    PixelRect bounds;
    if (!Drawable(target) || !Intersect(clip, Whole(target), bounds)) return false;
    rect.w = std::max(rect.w, 1);
    rect.h = std::max(rect.h, 1);
    return Intersect(rect, bounds, area);
}

/// The blend a copy runs: BlitRGBtoRGBPixelAlphaMMX unscaled at full alpha, else SDL's generated
/// blitters with their alpha mod.
struct Blend {
    bool pixelAlpha;
    std::uint32_t alpha;

    void Run(std::uint32_t* dst, const std::uint32_t* src, int n) const {
        if (pixelAlpha) {
            Active()->blendPixelAlpha(dst, src, n);
        } else {
            Active()->blendModulate(dst, src, n, alpha);
        }
    }
};

/// The rows of one scaled copy: each dst row blends `n` source pixels sampled from a source row at
/// (pos >> 16), pos starting at `start` and stepping by `step`. A row that fits one chunk is sampled
/// once and blended again as long as the source row repeats (a copy scaled up). A null row samples
/// zeros.
class ScaledRows {
public:
    ScaledRows(const Blend& blend, std::uint32_t start, std::uint32_t step, int n)
        : blend(blend), start(start), step(step), n(n) {}

    void Draw(std::uint32_t* dst, const std::uint32_t* row) {
        if (n <= kChunk && sampled && row == last) {
            blend.Run(dst, chunk, n);
            return;
        }
        std::uint32_t pos = start;
        for (int done = 0; done < n;) {
            const int count = std::min(kChunk, n - done);
            if (row == nullptr) {
                std::fill_n(chunk, count, 0u);
            } else {
                for (int i = 0; i < count; ++i, pos += step) chunk[i] = row[pos >> 16];
            }
            blend.Run(dst + done, chunk, count);
            done += count;
        }
        sampled = true;
        last = row;
    }

private:
    Blend blend;
    std::uint32_t start;
    std::uint32_t step;
    int n;
    bool sampled = false;
    const std::uint32_t* last = nullptr;
    std::uint32_t chunk[kChunk];
};

/// An unscaled blit: `w` x `h` pixels from (srcX, srcY) of a source to (x, y) of the target.
struct Blit {
    long long x;
    long long y;
    long long srcX;
    long long srcY;
    long long w;
    long long h;

    /// SDL_UpperBlit's clipping to the target's clip rect; false when nothing is left.
    bool ClipTo(const PixelRect& clip) {
        if (const long long d = clip.x - x; d > 0) {
            w -= d;
            x += d;
            srcX += d;
        }
        if (const long long d = x + w - clip.x - clip.w; d > 0) w -= d;
        if (const long long d = clip.y - y; d > 0) {
            h -= d;
            y += d;
            srcY += d;
        }
        if (const long long d = y + h - clip.y - clip.h; d > 0) h -= d;
        return w > 0 && h > 0;
    }
};

// SDL_UpperBlit of `src` (inside the source) to (x, y).
void CopyUnscaled(const PixelView& target, const PixelRect& clip, const PixelView& source,
                  const PixelRect& src, long long x, long long y, const Blend& blend) {
    Blit blit{x, y, src.x, src.y, src.w, src.h};
    if (!blit.ClipTo(clip)) return;
    for (long long j = 0; j < blit.h; ++j) {
        blend.Run(Row(target, blit.x, blit.y + j), Row(source, blit.srcX, blit.srcY + j),
                  static_cast<int>(blit.w));
    }
}

// A scaled copy reaching past the target's edges: SDL scales the part into a picture of the rect's
// size first (SDL_SoftStretch, no blending; zeros when the size is refused), then blits that
// picture unscaled, clipped as SDL_UpperBlit clips.
void CopyThroughPicture(const PixelView& target, const PixelRect& clip, const PixelView& source,
                        const PixelRect& src, const PixelRect& dst, const Blend& blend) {
    const bool sampled =
        src.w <= kMaxScaled && src.h <= kMaxScaled && dst.w <= kMaxScaled && dst.h <= kMaxScaled;
    const std::uint32_t stepX = sampled ? static_cast<std::uint32_t>((src.w << 16) / dst.w) : 0;
    const std::uint32_t stepY = sampled ? static_cast<std::uint32_t>((src.h << 16) / dst.h) : 0;
    Blit blit{dst.x, dst.y, 0, 0, dst.w, dst.h};
    if (!blit.ClipTo(clip)) return;
    // With the picture all zeros, full alpha leaves every pixel as it was.
    if (!sampled && blend.pixelAlpha) return;
    ScaledRows rows(blend, stepX / 2 + static_cast<std::uint32_t>(blit.srcX) * stepX, stepX,
                    static_cast<int>(blit.w));
    for (long long j = 0; j < blit.h; ++j) {
        const std::uint32_t posY = stepY / 2 + static_cast<std::uint32_t>(blit.srcY + j) * stepY;
        rows.Draw(Row(target, blit.x, blit.y + j),
                  sampled ? Row(source, src.x, src.y + (posY >> 16)) : nullptr);
    }
}

// A scaled copy inside the target: SDL_PrivateUpperBlitScaled clips in doubles and rounds, then the
// _Blend_Scale blitters step through the rounded part.
void CopyScaledClipped(const PixelView& target, const PixelRect& clip, const PixelView& source,
                       const PixelRect& src, const PixelRect& dst, const Blend& blend) {
    PixelRect finalSrc = src, finalDst = dst;
    if (!SoftBlit::ClipScaled(source.width, source.height, clip, finalSrc, finalDst)) return;
    if (finalSrc.w > kMaxScaledSource || finalSrc.h > kMaxScaledSource || finalDst.w > kMaxScaled ||
        finalDst.h > kMaxScaled) {
        return;
    }
    const std::uint32_t stepX = static_cast<std::uint32_t>((finalSrc.w << 16) / finalDst.w);
    const std::uint32_t stepY = static_cast<std::uint32_t>((finalSrc.h << 16) / finalDst.h);
    ScaledRows rows(blend, stepX / 2, stepX, finalDst.w);
    std::uint32_t posY = stepY / 2;
    for (int j = 0; j < finalDst.h; ++j, posY += stepY) {
        rows.Draw(Row(target, finalDst.x, finalDst.y + j),
                  Row(source, finalSrc.x, finalSrc.y + (posY >> 16)));
    }
}
}  // namespace

namespace SoftBlit {
bool ClipScaled(int sourceW, int sourceH, PixelRect clip, PixelRect& src, PixelRect& dst) {
    const double scaleW = static_cast<double>(dst.w) / src.w;
    const double scaleH = static_cast<double>(dst.h) / src.h;
    double dstX0 = dst.x, dstY0 = dst.y, dstX1 = dstX0 + dst.w, dstY1 = dstY0 + dst.h;
    double srcX0 = src.x, srcY0 = src.y, srcX1 = srcX0 + src.w, srcY1 = srcY0 + src.h;
    // The source inside its texture.
    if (srcX0 < 0) {
        dstX0 -= srcX0 * scaleW;
        srcX0 = 0;
    }
    if (srcX1 > sourceW) {
        dstX1 -= (srcX1 - sourceW) * scaleW;
        srcX1 = sourceW;
    }
    if (srcY0 < 0) {
        dstY0 -= srcY0 * scaleH;
        srcY0 = 0;
    }
    if (srcY1 > sourceH) {
        dstY1 -= (srcY1 - sourceH) * scaleH;
        srcY1 = sourceH;
    }
    // The target inside the clip, measured from the clip's corner.
    dstX0 -= clip.x;
    dstX1 -= clip.x;
    dstY0 -= clip.y;
    dstY1 -= clip.y;
    if (dstX0 < 0) {
        srcX0 -= dstX0 / scaleW;
        dstX0 = 0;
    }
    if (dstX1 > clip.w) {
        srcX1 -= (dstX1 - clip.w) / scaleW;
        dstX1 = clip.w;
    }
    if (dstY0 < 0) {
        srcY0 -= dstY0 / scaleH;
        dstY0 = 0;
    }
    if (dstY1 > clip.h) {
        srcY1 -= (dstY1 - clip.h) / scaleH;
        dstY1 = clip.h;
    }
    dstX0 += clip.x;
    dstX1 += clip.x;
    dstY0 += clip.y;
    dstY1 += clip.y;
    // Rounded as SDL_round rounds: halves away from zero; then once more inside the texture and
    // the clip. (Where SDL would go on with a negative size, nothing is drawn.)
    src = {static_cast<int>(std::round(srcX0)), static_cast<int>(std::round(srcY0)),
           static_cast<int>(std::round(srcX1 - srcX0)), static_cast<int>(std::round(srcY1 - srcY0))};
    dst = {static_cast<int>(std::round(dstX0)), static_cast<int>(std::round(dstY0)),
           static_cast<int>(std::round(dstX1 - dstX0)), static_cast<int>(std::round(dstY1 - dstY0))};
    Intersect(PixelRect{0, 0, sourceW, sourceH}, src, src);
    Intersect(clip, dst, dst);
    return dst.w > 0 && dst.h > 0 && src.w > 0 && src.h > 0;
}

bool Supports(std::uint32_t sdlPixelFormat) {
    return sdlPixelFormat == SDL_PIXELFORMAT_RGB888;
}

void FillOpaque(PixelView target, PixelRect clip, PixelRect rect, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
    PixelRect area;
    if (!FillArea(target, clip, rect, area)) return;
    const std::uint32_t colour = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    for (int j = 0; j < area.h; ++j) Active()->fill(Row(target, area.x, area.y + j), area.w, colour);
}

void FillBlend(PixelView target, PixelRect clip, PixelRect rect, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, std::uint8_t a) {
    PixelRect area;
    if (!FillArea(target, clip, rect, area)) return;
    // SDL_BlendFillRects weighs the colour by its alpha once, then blends every pixel with it.
    const std::uint32_t colour = (SoftBlitRows::Div255(std::uint32_t{r} * a) << 16) |
                                 (SoftBlitRows::Div255(std::uint32_t{g} * a) << 8) |
                                 SoftBlitRows::Div255(std::uint32_t{b} * a);
    for (int j = 0; j < area.h; ++j) {
        Active()->fillBlend(Row(target, area.x, area.y + j), area.w, colour, 255u - a);
    }
}

void CopyBlend(PixelView target, PixelRect clip, const PixelView& source, PixelRect src, PixelRect dst,
               std::uint8_t alpha) {
    if (!Drawable(target) || source.pixels == nullptr) return;
    // SDL_RenderCopy: the part is cut to the texture (the rect it lands in is not), and a rect that
    // misses the viewport draws nothing.
    PixelRect part;
    if (!Intersect(src, Whole(source), part) || !Overlaps(dst, Whole(target))) return;
    PixelRect bounds;
    if (!Intersect(clip, Whole(target), bounds)) return;
    if (part.w == dst.w && part.h == dst.h) {
        CopyUnscaled(target, bounds, source, part, dst.x, dst.y, {alpha == 255, alpha});
        return;
    }
    if (part.w > kMaxScaledSource || part.h > kMaxScaledSource) return;
    const Blend scaledBlend{false, alpha};
    if (dst.x < 0 || dst.y < 0 || static_cast<long long>(dst.x) + dst.w > target.width ||
        static_cast<long long>(dst.y) + dst.h > target.height) {
        CopyThroughPicture(target, bounds, source, part, dst, {alpha == 255, alpha});
    } else {
        CopyScaledClipped(target, bounds, source, part, dst, scaledBlend);
    }
}

Path ActivePath() {
    const Kernels* active = Active();
#if defined(__x86_64__)
    if (active == &SoftBlitRows::kAvx2) return Path::Avx2;
    if (active == &SoftBlitRows::kSse2) return Path::Sse2;
#endif
    return Path::Portable;
}

bool UsePath(Path path) {
    switch (path) {
        case Path::Portable:
            Active() = &SoftBlitRows::kPortable;
            return true;
#if defined(__x86_64__)
        case Path::Sse2:
            if (!__builtin_cpu_supports("sse2")) return false;
            Active() = &SoftBlitRows::kSse2;
            return true;
        case Path::Avx2:
            if (!__builtin_cpu_supports("avx2")) return false;
            Active() = &SoftBlitRows::kAvx2;
            return true;
#endif
        default:
            return false;
    }
}
}  // namespace SoftBlit

const SoftBlitRows::Kernels& SoftBlitRows::Active() {
    return *::Active();
}
