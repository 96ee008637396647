#include "platform/render/SoftStretch.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/PixelStore.h"

// The stretching and its clipping are altered versions of SDL 2.26's (SDL_stretch.c and
// SDL_surface.c), which carry this notice:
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
// Fractions of a pixel in 7 bits, positions in 16.16 fixed point, as SDL's.
constexpr int kPrecision = 7;
constexpr int kFracOne = 1 << kPrecision;
constexpr int kFpOne = 1 << 16;

std::uint32_t SrcIndex(int fp) {
    return static_cast<std::uint32_t>(fp) >> 16;
}
int Frac(int fp) {
    return static_cast<int>(static_cast<std::uint32_t>(fp >> (16 - kPrecision)) & (kFracOne - 1));
}

/// Where the first target pixel's centre falls in the source, the step between pixels, and
/// how many target pixels fall before the first source centre and past the last but one.
struct Steps {
    int start = 0;
    int step = 0;
    int leftPad = 0;
    int rightPad = 0;
};

Steps StepsFor(int srcN, int dstN) {
    Steps s;
    s.step = static_cast<int>((static_cast<std::uint32_t>(srcN) << 16) / static_cast<std::uint32_t>(dstN));
    // The centre of the first pixel, rounded as pixman rounds it.
    const int half = kFpOne / 2;
    const std::int64_t hi = static_cast<std::int64_t>(s.step) * (half >> 16);
    const std::int64_t lo = static_cast<std::int64_t>(s.step) * (half & 0xFFFF);
    s.start = static_cast<int>(hi + ((lo + 0x8000) >> 16)) - half;
    int sum = s.start;
    for (int i = 0; i < dstN; ++i) {
        if (sum < 0) {
            ++s.leftPad;
        } else if (static_cast<int>(SrcIndex(sum)) > srcN - 2) {
            ++s.rightPad;
        }
        sum += s.step;
    }
    return s;
}

/// A pixel between four, as SDL's SSE2 stretch (the one it runs on x86-64) weighs it: each
/// channel down the columns (`fracH` towards the lower row) and then across (`fracW` towards
/// the right), both in 7 bits, with a single shift at the end.
std::uint32_t Bilinear(const std::uint32_t* upper, const std::uint32_t* lower, int right, unsigned fracW,
                       unsigned fracH) {
    const unsigned keepH = kFracOne - fracH, keepW = kFracOne - fracW;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned left = ((upper[0] >> shift) & 0xFFu) * keepH + ((lower[0] >> shift) & 0xFFu) * fracH;
        const unsigned next =
            ((upper[right] >> shift) & 0xFFu) * keepH + ((lower[right] >> shift) & 0xFFu) * fracH;
        out |= std::min((left * keepW + next * fracW) >> (2 * kPrecision), 255u) << shift;
    }
    return out;
}
}  // namespace

void SoftStretch::Linear(const PixelView& source, PixelRect src, const PixelView& target) {
    const int srcW = src.w, srcH = src.h, dstW = target.width, dstH = target.height;
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    const std::uint32_t* origin = source.pixels + static_cast<std::ptrdiff_t>(src.y) * source.pitch + src.x;
    const Steps h = StepsFor(srcH, dstH);
    const Steps w = StepsFor(srcW, dstW);
    const int middle = dstW - w.leftPad - w.rightPad;
    // A source one pixel wide: SDL reads the pixel before it with no weight.
    const int lastPair = std::max(srcW - 2, 0);
    const int lastRight = srcW >= 2 ? 1 : 0;
    int sumH = h.start;
    for (int i = 0; i < dstH; ++i) {
        const bool inside = !(i < h.leftPad || i > dstH - 1 - h.rightPad);
        int row = static_cast<int>(SrcIndex(sumH));
        int fracH = Frac(sumH);
        if (!inside) {
            row = i < h.leftPad ? 0 : srcH - 1;
            fracH = 0;
        }
        const std::uint32_t* upper = origin + static_cast<std::ptrdiff_t>(row) * source.pitch;
        const std::uint32_t* lower = inside ? upper + source.pitch : upper;
        sumH += h.step;
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(i) * target.pitch;
        for (int k = 0; k < w.leftPad; ++k) *out++ = Bilinear(upper, lower, lastRight, 0, fracH);
        int sumW = w.start + w.leftPad * w.step;
        for (int k = 0; k < middle; ++k) {
            const int at = static_cast<int>(SrcIndex(sumW));
            *out++ = Bilinear(upper + at, lower + at, 1, Frac(sumW), fracH);
            sumW += w.step;
        }
        for (int k = 0; k < w.rightPad; ++k) {
            *out++ = srcW >= 2 ? Bilinear(upper + lastPair, lower + lastPair, 1, kFracOne, fracH)
                               : Bilinear(upper, lower, 0, kFracOne, fracH);
        }
    }
}

bool SoftStretch::TexturesScaleLinearly() {
    const char* quality = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    if (quality == nullptr || SDL_strcasecmp(quality, "nearest") == 0) return false;
    if (SDL_strcasecmp(quality, "linear") == 0 || SDL_strcasecmp(quality, "best") == 0) return true;
    return SDL_atoi(quality) != 0;
}

bool SoftStretch::CopyBlend(PixelView target, PixelRect clip, const PixelView& source, PixelRect dst,
                            std::uint8_t alpha, PixelStore& scratch) {
    PixelRect src{0, 0, source.width, source.height}, at = dst;
    const bool outside =
        dst.x < 0 || dst.y < 0 || dst.x + dst.w > target.width || dst.y + dst.h > target.height;
    if (outside) {
        // Stretched whole into a picture of the drawn size, which the blit then clips.
        if (dst.w <= 0 || dst.h <= 0 || dst.x >= clip.x + clip.w || dst.y >= clip.y + clip.h ||
            dst.x + dst.w <= clip.x || dst.y + dst.h <= clip.y)
            return true;
    } else if (!SoftBlit::ClipScaled(source.width, source.height, clip, src, at)) {
        return true;
    }
    const std::size_t n = static_cast<std::size_t>(at.w) * static_cast<std::size_t>(at.h);
    std::uint32_t* run = scratch.Take(n);
    if (run == nullptr) return false;
    const PixelView stretched{run, at.w, at.h, at.w};
    Linear(source, src, stretched);
    SoftBlit::CopyBlend(target, clip, stretched, {0, 0, at.w, at.h}, at, alpha);
    scratch.Give(run, n);
    return true;
}

bool SoftStretch::CopyPicture(PixelView target, PixelRect clip, const PixelView& source, PixelRect dst,
                              std::uint8_t alpha, bool linear, PixelStore& scratch) {
    if (!linear || (dst.w == source.width && dst.h == source.height)) {
        SoftBlit::CopyBlend(target, clip, source, {0, 0, source.width, source.height}, dst, alpha);
        return true;
    }
    return CopyBlend(target, clip, source, dst, alpha, scratch);
}
