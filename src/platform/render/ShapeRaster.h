#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/SpriteShape.h"

/// Draws the generated shapes into pixels, anti-aliased from a signed distance per pixel.
namespace ShapeRaster {
/// Pixels of a texture of `texW` × `texH` (0xAARRGGBB, straight alpha, rows from the top) in
/// which the shape of `width` × `height` pixels sits centred, grown outwards by `grow`
/// pixels (an outline is the shape grown and drawn behind it). Colour `rgb` (0xRRGGBB)
/// everywhere; the alpha is the coverage.
void Rasterize(const ShapeStyle& style, float width, float height, float grow, int texW, int texH,
               std::uint32_t rgb, std::vector<std::uint32_t>& pixels);
/// The same into `texW` × `texH` pixels of the caller's, rows `texW` pixels apart.
void Rasterize(const ShapeStyle& style, float width, float height, float grow, int texW, int texH,
               std::uint32_t rgb, std::uint32_t* pixels);

/// Signed distance in pixels from the shape's edge (negative inside) for a point given in
/// pixels from the shape's centre, y up.
float Distance(const ShapeStyle& style, float width, float height, float px, float py);
}  // namespace ShapeRaster
