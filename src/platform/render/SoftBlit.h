#pragma once
#include <cstdint>

/// 32-bit pixels in memory. Sources are ARGB8888 with straight alpha (as the game's shape and text pictures);
/// targets are RGB888 (XRGB8888), the format of the software renderer's window and picture surfaces.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels per row
};
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// Drawing into a software target, writing exactly the bytes SDL's software renderer writes for the same
/// calls.
///
/// As SDL does, a fill of a rect with a zero or negative width or height fills one pixel that way; a copy of
/// an empty `src` or to an empty `dst` draws nothing. A copy scaled to more than 65535 pixels across or down
/// changes no colour (SDL refuses to scale it, and blends a picture of zeros); one scaled from a part of
/// 32768 pixels or more across or down draws nothing (SDL's step overflows there).
namespace SoftBlit {
/// Whether these kernels draw into a target of this SDL pixel format (SDL_PIXELFORMAT_...); others go through
/// SDL.
bool Supports(std::uint32_t sdlPixelFormat);
/// SDL_RenderFillRect with SDL_BLENDMODE_NONE; `rect` clipped to `clip` (the renderer's viewport/clip).
void FillOpaque(PixelView target, PixelRect clip, PixelRect rect, std::uint8_t r, std::uint8_t g,
                std::uint8_t b);
/// SDL_RenderFillRect with SDL_BLENDMODE_BLEND and draw colour (r, g, b, a).
void FillBlend(PixelView target, PixelRect clip, PixelRect rect, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, std::uint8_t a);
/// SDL_RenderCopy of an ARGB8888 texture with SDL_BLENDMODE_BLEND, alpha mod `alpha`, colour mod white,
/// nearest scaling: the part `src` of `source` into `dst` of the target, clipped to `clip` exactly as SDL
/// clips and steps.
void CopyBlend(PixelView target, PixelRect clip, const PixelView& source, PixelRect src, PixelRect dst,
               std::uint8_t alpha);
/// The parts SDL_UpperBlitScaled copies when `src` of a `sourceW` × `sourceH` texture is drawn
/// scaled into `dst` of a surface clipped to `clip` (in doubles, rounded as SDL rounds): `src`
/// and `dst` become them. False when nothing is drawn.
bool ClipScaled(int sourceW, int sourceH, PixelRect clip, PixelRect& src, PixelRect& dst);

/// The instruction sets the kernels run on. The best one the CPU has is chosen at the first draw.
enum class Path { Portable, Sse2, Avx2 };
/// The path the kernels run on now.
Path ActivePath();
/// Runs the kernels on `path` from now on (tests and benchmarks compare the paths); returns false and changes
/// nothing when this CPU or build lacks it. Not to be called while another thread draws.
bool UsePath(Path path);
}  // namespace SoftBlit
