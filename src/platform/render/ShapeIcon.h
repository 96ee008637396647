#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/render/SpriteShape.h"

/// An icon painted from the engine's shapes, layer over layer, with the soft edges its sprites
/// have: the game's icon for the desktop's menus and for its window.
namespace ShapeIcon {
/// One shape of an icon, in units of the icon's size (0..1, y down from the top left).
struct Layer {
    ShapeStyle style;
    float centreX = 0.5f, centreY = 0.5f;
    float width = 1.0f, height = 1.0f;
    float degrees = 0.0f;  ///< counter-clockwise
    Color color;
    /// Drawn grown by this fraction of the size: an outline is the shape grown behind it.
    float grow = 0.0f;
};

/// Pixels of a `size` × `size` icon (0xAARRGGBB, straight alpha, rows from the top); empty
/// for a size of 0 or less.
std::vector<std::uint32_t> Draw(const std::vector<Layer>& layers, int size);

/// The same pixels as RGBA bytes, as PNG encoders take them.
std::vector<unsigned char> ToRgba(const std::vector<std::uint32_t>& argb);
}  // namespace ShapeIcon
