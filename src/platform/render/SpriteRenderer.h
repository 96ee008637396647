#pragma once

#include "platform/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeMemo.h"
#include "platform/render/SpriteShape.h"

/// Draws a generated shape of `size` world units (times the object's scale), centred on the
/// object and turned with it, in `color`. With the "Sprite-Outline" material it also draws an
/// outline of the material's "_OutlineSize" and "_OutlineColor" around the shape, each taken
/// from the renderer's property block when the block has it.
class SpriteRenderer final : public Renderer {
public:
    SpriteShape shape = SpriteShape::Rect;
    float roundness = 0.5f;      ///< RoundedRect corners
    float ringThickness = 0.2f;  ///< Ring width as a fraction of the radius
    Vec2 size{1.0f, 1.0f};
    Color color;
    /// Null draws with the default sprite material.
    Material* sharedMaterial = nullptr;

    void SetPropertyBlock(const MaterialPropertyBlock& properties) { block = properties; }
    /// Copies the renderer's overrides into `out` (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block; }
    bool HasPropertyBlock() const { return !block.IsEmpty(); }

    /// The material it draws with: `sharedMaterial`, or the default one.
    const Material& EffectiveMaterial() const {
        return sharedMaterial ? *sharedMaterial : Materials::Default();
    }
    /// The outline it draws, in world units (0: none), and its colour.
    float OutlineWidth() const;
    Color OutlineColor() const;

    void Render(const WorldView& view, Painter& painter) override;

private:
    MaterialPropertyBlock block;
    ShapeMemo spriteMemo;
    ShapeMemo outlineMemo;
};
