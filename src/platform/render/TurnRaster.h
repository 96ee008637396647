#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/SoftBlit.h"

/// Turned pictures made by our own code, to the byte the ones SDL 2.26.5's software renderer makes, so that a
/// software back end can keep them in its own pixel buffers instead of SDL textures and SDL's temporaries.
///
/// An object keeps the room its work needs (a scaled copy of the source, column and row tables) and grows it
/// only when a larger picture comes; `Reserve` grows it ahead, after which drawing pictures up to that size
/// allocates nothing.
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

private:
    /// `source` scaled to w x h as SDL scales it before turning (the source itself when it has that size).
    PixelView Scaled(const PixelView& source, int w, int h, Sampling sampling);

    std::vector<std::uint32_t> scaled;
    std::vector<int> columns;  // per scaled column: first and second source column, weight of the second
    std::vector<int> rows;     // per scaled row: the same for rows
};
