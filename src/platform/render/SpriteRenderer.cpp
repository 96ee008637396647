/*
 * Resolves a sprite's outline settings and turns its transform into one or two painter calls, all
 * in screen pixels. The outline width decides whether the outline pass happens at all.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Painter.h"
#include "platform/render/WorldView.h"

float SpriteRenderer::OutlineWidth() const {
    const Material& m = EffectiveMaterial();
    if (m.GetShader() != Material::Shader::Outline) return 0.0f;
    const float units = block.HasFloat(Materials::kOutlineSize) ? block.GetFloat(Materials::kOutlineSize)
                                                                : m.GetFloat(Materials::kOutlineSize, 1.0f);
    return std::max(units, 0.0f) * Materials::kOutlineUnit;
}

// Doesn't check the shader, so the colour matters only when OutlineWidth() is above 0.
Color SpriteRenderer::OutlineColor() const {
    const Material& m = EffectiveMaterial();
    return block.HasColor(Materials::kOutlineColor) ? block.GetColor(Materials::kOutlineColor)
                                                    : m.GetColor(Materials::kOutlineColor, Color::White());
}

void SpriteRenderer::Render(const WorldView& view, Painter& painter) {
    const Vec3 scale = gameObject->LossyScale();
    // A mirrored object has a negative scale; its size must stay positive, so -2 on a 1-unit
    // sprite gives 2 units.
    const Vec2 px{size.x * std::fabs(scale.x) * view.pixelsPerUnit,
                  size.y * std::fabs(scale.y) * view.pixelsPerUnit};
    const Vec2 centre = view.ToScreen(gameObject->Position());
    const float angle = gameObject->Rotation();
    const ShapeStyle style{shape, roundness, ringThickness};
    // Not multiplied by the object's scale: growing the sprite leaves its outline equally thick.
    const float outline = OutlineWidth() * view.pixelsPerUnit;
    // Drawn first so the sprite lands on top; each pass keeps its own memo.
    if (outline > 0.0f)
        painter.DrawShape(style, OutlineColor(), centre, px, angle, outline, {1, 1}, &outlineMemo);
    painter.DrawShape(style, color, centre, px, angle, 0.0f, {1, 1}, &spriteMemo);
}
