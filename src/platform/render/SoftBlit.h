// src/platform/render/SoftBlit.h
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
}  // namespace SoftBlit
