#include "platform/render/SoftBlitRows.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The per-pixel arithmetic of SDL 2.26.5's blitters (SDL_fillrect.c, SDL_blendfillrect.c,
// SDL_blit_A.c, SDL_blit_auto.c) written again, in plain C and in SSE2 and AVX2 lanes.
//
// It is an altered version of SDL's, which carries this notice:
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
namespace SoftBlitRows {
namespace {
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

std::uint32_t FillBlendPixel(std::uint32_t d, std::uint32_t premultiplied, std::uint32_t inverse) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= (Div255(Channel(d, shift) * inverse) + Channel(premultiplied, shift)) << shift;
    }
    return out;
}

std::uint32_t PixelAlphaPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const std::uint32_t inverse = 255 - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= (((Channel(s, shift) * a) >> 8) + ((Channel(d, shift) * inverse) >> 8)) << shift;
    }
    // The top byte is weighed as the colours are, its source side by 255 instead of by alpha.
    return out | ((((a * 255) >> 8) + (((d >> 24) * inverse) >> 8)) << 24);
}

std::uint32_t ModulatePixel(std::uint32_t s, std::uint32_t d, std::uint32_t alpha) {
    // At full alpha the products below give the channels back unchanged, as SDL's branches do.
    const std::uint32_t a = Div255((s >> 24) * alpha);
    const std::uint32_t inverse = 255 - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= (Div255(Channel(s, shift) * a) + Div255(Channel(d, shift) * inverse)) << shift;
    }
    return out;
}

void FillPortable(std::uint32_t* dst, int n, std::uint32_t colour) {
    std::fill_n(dst, n, colour);
}

void FillBlendPortable(std::uint32_t* dst, int n, std::uint32_t premultiplied, std::uint32_t inverse) {
    for (int i = 0; i < n; ++i) dst[i] = FillBlendPixel(dst[i], premultiplied, inverse);
}

void PixelAlphaPortable(std::uint32_t* dst, const std::uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = PixelAlphaPixel(src[i], dst[i]);
}

void ModulatePortable(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t alpha) {
    for (int i = 0; i < n; ++i) dst[i] = ModulatePixel(src[i], dst[i], alpha);
}

#if defined(__x86_64__)
// Four pixels a step in 128-bit lanes: bytes widened to 16 bits, two pixels in each half.
__m128i Div255Lanes(__m128i v) {
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Each pixel's alpha in all four of its 16-bit lanes.
__m128i AlphaLanes(__m128i wide) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

void FillSse2(std::uint32_t* dst, int n, std::uint32_t colour) {
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), c);
    for (; i < n; ++i) dst[i] = colour;
}

void FillBlendSse2(std::uint32_t* dst, int n, std::uint32_t premultiplied, std::uint32_t inverse) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_set1_epi16(static_cast<short>(inverse));
    const __m128i colour = _mm_set1_epi32(static_cast<int>(premultiplied));
    const __m128i colourBits = _mm_set1_epi32(static_cast<int>(kColourBits));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = Div255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv));
        const __m128i hi = Div255Lanes(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv));
        _mm_storeu_si128(p, _mm_add_epi8(_mm_and_si128(_mm_packus_epi16(lo, hi), colourBits), colour));
    }
    for (; i < n; ++i) dst[i] = FillBlendPixel(dst[i], premultiplied, inverse);
}

__m128i PixelAlphaHalf(__m128i s, __m128i d) {
    const __m128i a = AlphaLanes(s);
    const __m128i srcWeight = _mm_or_si128(a, _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0));
    const __m128i dstWeight = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, srcWeight), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, dstWeight), 8));
}

void PixelAlphaSse2(std::uint32_t* dst, const std::uint32_t* src, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i solid = _mm_cmpeq_epi32(alpha, alphaBits);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        if (_mm_movemask_epi8(solid) == 0xFFFF) {
            _mm_storeu_si128(p, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(p);
        const __m128i lo = PixelAlphaHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = PixelAlphaHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        const __m128i blended = _mm_packus_epi16(lo, hi);
        const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(solid, s));
        _mm_storeu_si128(p, _mm_or_si128(kept, _mm_andnot_si128(_mm_or_si128(clear, solid), blended)));
    }
    for (; i < n; ++i) dst[i] = PixelAlphaPixel(src[i], dst[i]);
}

__m128i ModulateHalf(__m128i s, __m128i d, __m128i alpha) {
    const __m128i a = Div255Lanes(_mm_mullo_epi16(AlphaLanes(s), alpha));
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(0xFF), a);
    return _mm_add_epi16(Div255Lanes(_mm_mullo_epi16(s, a)), Div255Lanes(_mm_mullo_epi16(d, inverse)));
}

void ModulateSse2(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i colourBits = _mm_set1_epi32(static_cast<int>(kColourBits));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const bool full = alpha == 255;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(p);
        // Clear pixels keep the target's colours; solid ones at full alpha are the source's.
        const __m128i a = _mm_and_si128(s, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
            _mm_storeu_si128(p, _mm_and_si128(d, colourBits));
            continue;
        }
        if (full && _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(p, _mm_and_si128(s, colourBits));
            continue;
        }
        const __m128i lo = ModulateHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
        const __m128i hi = ModulateHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
        _mm_storeu_si128(p, _mm_and_si128(_mm_packus_epi16(lo, hi), colourBits));
    }
    for (; i < n; ++i) dst[i] = ModulatePixel(src[i], dst[i], alpha);
}

// The same eight pixels a step in 256-bit lanes, for CPUs that have AVX2. Widening and packing work
// within each 128-bit half, so pixels come back in their own order. Each function clears the upper
// halves before it hands the rest of a row to the 128-bit code (which GCC does not do on a tail
// call): SSE code run with them dirty is several times slower on some CPUs.
#define SOFTBLIT_AVX2 __attribute__((target("avx2")))

SOFTBLIT_AVX2 __m256i Div255Lanes(__m256i v) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

SOFTBLIT_AVX2 __m256i AlphaLanes(__m256i wide) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, _MM_SHUFFLE(3, 3, 3, 3)),
                                  _MM_SHUFFLE(3, 3, 3, 3));
}

SOFTBLIT_AVX2 void FillAvx2(std::uint32_t* dst, int n, std::uint32_t colour) {
    const __m256i c = _mm256_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), c);
    _mm256_zeroupper();
    for (; i < n; ++i) dst[i] = colour;
}

SOFTBLIT_AVX2 void FillBlendAvx2(std::uint32_t* dst, int n, std::uint32_t premultiplied,
                                 std::uint32_t inverse) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(inverse));
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(premultiplied));
    const __m256i colourBits = _mm256_set1_epi32(static_cast<int>(kColourBits));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i lo = Div255Lanes(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv));
        const __m256i hi = Div255Lanes(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv));
        _mm256_storeu_si256(
            p, _mm256_add_epi8(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colourBits), colour));
    }
    _mm256_zeroupper();
    FillBlendSse2(dst + i, n - i, premultiplied, inverse);
}

SOFTBLIT_AVX2 __m256i PixelAlphaHalf(__m256i s, __m256i d) {
    const __m256i a = AlphaLanes(s);
    const __m256i srcWeight =
        _mm256_or_si256(a, _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0));
    const __m256i dstWeight = _mm256_xor_si256(a, _mm256_set1_epi16(0xFF));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, srcWeight), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, dstWeight), 8));
}

SOFTBLIT_AVX2 void PixelAlphaAvx2(std::uint32_t* dst, const std::uint32_t* src, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaBits);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        const __m256i solid = _mm256_cmpeq_epi32(alpha, alphaBits);
        if (_mm256_movemask_epi8(clear) == -1) continue;
        if (_mm256_movemask_epi8(solid) == -1) {
            _mm256_storeu_si256(p, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i lo = PixelAlphaHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = PixelAlphaHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        const __m256i blended = _mm256_packus_epi16(lo, hi);
        const __m256i kept = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_and_si256(solid, s));
        _mm256_storeu_si256(
            p, _mm256_or_si256(kept, _mm256_andnot_si256(_mm256_or_si256(clear, solid), blended)));
    }
    _mm256_zeroupper();
    PixelAlphaSse2(dst + i, src + i, n - i);
}

SOFTBLIT_AVX2 __m256i ModulateHalf(__m256i s, __m256i d, __m256i alpha) {
    const __m256i a = Div255Lanes(_mm256_mullo_epi16(AlphaLanes(s), alpha));
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(0xFF), a);
    return _mm256_add_epi16(Div255Lanes(_mm256_mullo_epi16(s, a)),
                            Div255Lanes(_mm256_mullo_epi16(d, inverse)));
}

SOFTBLIT_AVX2 void ModulateAvx2(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod = _mm256_set1_epi16(static_cast<short>(alpha));
    const __m256i colourBits = _mm256_set1_epi32(static_cast<int>(kColourBits));
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const bool full = alpha == 255;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i a = _mm256_and_si256(s, alphaBits);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) {
            _mm256_storeu_si256(p, _mm256_and_si256(d, colourBits));
            continue;
        }
        if (full && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alphaBits)) == -1) {
            _mm256_storeu_si256(p, _mm256_and_si256(s, colourBits));
            continue;
        }
        const __m256i lo = ModulateHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod);
        const __m256i hi = ModulateHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod);
        _mm256_storeu_si256(p, _mm256_and_si256(_mm256_packus_epi16(lo, hi), colourBits));
    }
    _mm256_zeroupper();
    ModulateSse2(dst + i, src + i, n - i, alpha);
}
#undef SOFTBLIT_AVX2
#endif
}  // namespace

const Kernels kPortable{FillPortable, FillBlendPortable, PixelAlphaPortable, ModulatePortable};
#if defined(__x86_64__)
const Kernels kSse2{FillSse2, FillBlendSse2, PixelAlphaSse2, ModulateSse2};
const Kernels kAvx2{FillAvx2, FillBlendAvx2, PixelAlphaAvx2, ModulateAvx2};
#endif
}  // namespace SoftBlitRows
