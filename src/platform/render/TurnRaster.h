#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/SoftBlit.h"

/// Turned pictures made by our own code, to the byte the ones SDL 2.26.5's software renderer makes, so that a
/// software back end can keep them in its own pixel buffers instead of SDL textures and SDL's temporaries;
/// and pictures turned freely (two textured triangles) drawn straight into a software target as SDL draws
/// them.
///
/// An object keeps the room its work needs (a scaled copy of the source and a mirrored one, a column table)
/// and grows it only when a larger picture comes; `Reserve` grows it ahead, after which drawing pictures up
/// to that size allocates nothing.
class TurnRaster {
public:
    /// The texture's scale mode: SDL_ScaleModeNearest, or Linear (SDL's software renderer treats Best as
    /// Linear). Textures made while SDL_HINT_RENDER_SCALE_QUALITY is "1" (a window's renderer) sample
    /// linearly.
    enum class Sampling { Nearest, Linear };

    /// Grows the kept room for sources and drawn sizes of up to w x h pixels.
    void Reserve(int w, int h);

    /// Writes all of `target` (ARGB8888, straight alpha) with exactly the 32-bit pixels this sequence on an
    /// SDL software renderer leaves in a render-target texture of the target's size:
    ///   SDL_SetRenderTarget(texture of target's size); SDL_SetRenderDrawColor(0, 0, 0, 0); SDL_RenderClear;
    ///   the source texture (ARGB8888, `source`'s pixels) with SDL_BLENDMODE_NONE, alpha and colour mod 255,
    ///   scale mode `sampling`;
    ///   SDL_RenderCopyEx(whole source, dstrect `inside`, `angle`, centre pivot (nullptr), SDL_FLIP_NONE)
    ///   (which is SDL_RenderCopy when `angle` is a whole number of turns, 0 included).
    /// So `angle` is the one SDL is given: degrees, clockwise on the screen (a copy the painter turns by a
    /// counter-clockwise a is given -a). `inside` may reach past the
    /// target (the picture is clipped as SDL clips it). Sources and `inside` of up to 65535 pixels a side
    /// (SDL does not scale larger ones). An empty `inside` or a source without pixels, or an angle that is
    /// not finite, leaves the target cleared. `target` must not share pixels with `source`.
    void Turn(PixelView target, const PixelView& source, PixelRect inside, double angle, Sampling sampling);

    /// Draws `source` (ARGB8888, straight alpha) into `target` (RGB888, the software renderer's own surface)
    /// exactly as this call on an SDL 2.26.5 software renderer drawing into that surface does, all 32 bits of
    /// every pixel (the unused top byte included):
    ///   SDL_RenderGeometry(texture, 4 vertices, indices {0, 1, 2, 0, 2, 3}) where vertex i has the position
    ///   (corners[2i], corners[2i+1]), the colour (255, 255, 255, `alpha`) and the texture coordinates
    ///   (0, 0), (1, 0), (1, 1), (0, 1) for i = 0..3; the texture is ARGB8888 with `source`'s pixels,
    ///   SDL_BLENDMODE_BLEND, scale mode `sampling`.
    /// The renderer's scale is 1 and its viewport is the whole target at (0, 0); `clip` is its clip rect
    /// (the whole target when it has none). As SDL does, vertices are cut to whole pixels and each triangle
    /// is blended pixel by pixel with the source's alpha times `alpha`; where the corners make an upright
    /// rectangle SDL copies the texture as a rectangle instead (blended, scaled, flipped where the corners
    /// are reversed), and so does this. `sampling` matters for that copy only. Any positions are taken,
    /// turned rectangles or not. Unlike SDL, this does not change the texture's alpha mod (SDL sets it to
    /// `alpha` when it copies a rectangle).
    void CopyTurnedFree(PixelView target, PixelRect clip, const PixelView& source, const float corners[8],
                        std::uint8_t alpha, Sampling sampling);

private:
    /// The rectangle SDL copies for CopyTurnedFree when the corners are upright: `a` the top-left vertex,
    /// `b` the bottom-right one.
    void CopyUpright(PixelView target, PixelRect clip, const PixelView& source, const float corners[8], int a,
                     int b, std::uint8_t alpha, Sampling sampling);
    /// `source` scaled to w x h as SDL scales it before turning (the source itself when it has that size).
    PixelView Scaled(const PixelView& source, int w, int h, Sampling sampling);

    std::vector<std::uint32_t> scaled;  // the source scaled to the drawn size
    std::vector<std::uint32_t> turned;  // that picture mirrored, for copies drawn flipped
    std::vector<int> columns;           // per scaled column, the source column it takes
};
