#pragma once
#include <cstdint>

/// The per-row work of SoftBlit, one set of functions per instruction set. Each computes what one of
/// SDL 2.26.5's blitters computes per pixel (named beside each), to the byte, all 32 bits of the pixel.
namespace SoftBlitRows {
/// Exact `n / 255` for every `n` up to 65535 (a product of two bytes is at most 65025). The vector kernels
/// use it in 16-bit lanes as mulhi_epu16(n, 0x8081) >> 7.
constexpr std::uint32_t Div255(std::uint32_t n) {
    return (n * 0x8081u) >> 23;
}

struct Kernels {
    /// SDL_FillRect: every pixel becomes `colour`.
    void (*fill)(std::uint32_t* dst, int n, std::uint32_t colour);
    /// SDL_BlendFillRect_RGB888 (blend): each channel d becomes d * `inverse` / 255 + the channel of
    /// `premultiplied` (the colour times alpha / 255; `inverse` is 255 - alpha); the top byte becomes 0.
    void (*fillBlend)(std::uint32_t* dst, int n, std::uint32_t premultiplied, std::uint32_t inverse);
    /// BlitRGBtoRGBPixelAlphaMMX: a source alpha of 0 keeps the pixel, 255 copies the source pixel whole,
    /// others blend each byte (the top one too) as (s * a >> 8) + (d * (255 - a) >> 8), the source's top
    /// byte weighted by 255.
    void (*blendPixelAlpha)(std::uint32_t* dst, const std::uint32_t* src, int n);
    /// SDL_Blit_ARGB8888_RGB888_Modulate_Blend (and _Blend, `alpha` 255): alpha a = sA * `alpha` / 255,
    /// each channel s * a / 255 + d * (255 - a) / 255, the top byte 0.
    void (*blendModulate)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t alpha);
};

/// The set the kernels run on now (SoftBlit::ActivePath), for other drawing that blends rows.
const Kernels& Active();

extern const Kernels kPortable;
#if defined(__x86_64__)
extern const Kernels kSse2;
extern const Kernels kAvx2;
#endif
}  // namespace SoftBlitRows
