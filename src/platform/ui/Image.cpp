/*
 * Draws a shape in its tinted colour, over an optional shadow copy of it. When the resulting
 * colour is fully transparent, the shadow is skipped too.
 */
#include "platform/ui/Image.h"

#include "platform/render/Painter.h"

namespace {
Color Tinted(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}
}  // namespace

void Image::Draw(const UiDraw& d, Painter& painter) {
    const Color c = Tinted(color, d.tint, d.alpha);
    if (c.a <= 0.0f) return;
    const ShapeStyle style{shape, roundness, ringThickness};
    const Vec2 size{d.rect.width, d.rect.height};
    const Vec2 centre = d.rect.Centre();
    if (shadowOffset > 0.0f) {
        const Vec2 below{centre.x, centre.y + shadowOffset * d.baseScale * d.stretch.y};
        // Only the tint's alpha reaches the shadow, so a tint can fade it but not recolour it.
        painter.DrawShape(style, Tinted(shadowColor, {1, 1, 1, d.tint.a}, d.alpha), below, size, 0.0f, 0.0f,
                          d.stretch);
    }
    painter.DrawShape(style, c, centre, size, 0.0f, 0.0f, d.stretch);
}
