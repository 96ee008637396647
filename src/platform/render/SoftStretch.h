#pragma once

#include <cstdint>

#include "platform/render/SoftBlit.h"

class PixelStore;

/// What SDL's software renderer does to scale a copy with linear filtering (the window's scale
/// quality): the part of the texture that lands inside the clip is stretched into a picture of
/// the landing size, which is then blended in unscaled. A painter drawing into a software target
/// stretches into a kept picture with these and blends it in with SoftBlit.
namespace SoftStretch {
/// Whether a texture the software renderer made now would be scaled with filtering, reading
/// the scale quality hint as SDL reads it (every quality but nearest filters there).
bool TexturesScaleLinearly();
/// SDL_SoftStretchLinear: the part `src` of `source` stretched over the whole of `target`,
/// pixel for pixel what SDL 2.26 writes (both ARGB8888; `src` inside `source`).
void Linear(const PixelView& source, PixelRect src, const PixelView& target);
/// SDL_RenderCopy of the whole of an ARGB8888 `source` scaled with filtering into `dst` of a
/// software target clipped to `clip`, blended with alpha mod `alpha`: what lands is stretched
/// in a run of `scratch` that is given back at once. A copy reaching past the target's edges is
/// stretched whole first, as SDL does. False, drawing nothing, when `scratch` has no room.
bool CopyBlend(PixelView target, PixelRect clip, const PixelView& source, PixelRect dst, std::uint8_t alpha,
               PixelStore& scratch);
/// SDL_RenderCopy of the whole of an ARGB8888 `source` into `dst` as a texture of that scale
/// mode is drawn: unscaled or with nearest sampling by SoftBlit, scaled with filtering
/// (`linear`) as CopyBlend does. False, drawing nothing, when a stretch finds no room.
bool CopyPicture(PixelView target, PixelRect clip, const PixelView& source, PixelRect dst, std::uint8_t alpha,
                 bool linear, PixelStore& scratch);
}  // namespace SoftStretch
