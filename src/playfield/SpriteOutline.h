#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Material.h"

class Material;
class SpriteRenderer;

/// Draws a coloured outline around a sprite while enabled, by switching its renderer to the
/// shared "Sprite-Outline" material with per-renderer size and colour, and restores the
/// renderer's previous material when disabled.
class SpriteOutline final : public Component {
public:
    /// `renderer` null: the sprite renderer on the component's own object, found on first use.
    explicit SpriteOutline(float outlineSize = 1.0f, SpriteRenderer* renderer = nullptr);

    /// The outline colour.
    Color color = Color::White();

    SpriteRenderer* spriteRenderer();
    /// The outline material, loaded once and shared by every outline.
    static Material* defaultMaterial();

    float OutlineSize() const { return _outlineSize; }
    /// Changes the outline size as an edit in the scene would: applied at once when enabled.
    void SetOutlineSize(float size);
    /// Re-applies size and colour when enabled; call after editing `color`.
    void OnValidate();

    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateOutline(float outline);

    float _outlineSize = 1.0f;
    SpriteRenderer* _spriteRenderer = nullptr;
    Material* _preMat = nullptr;
    // Kept between updates so that copying the renderer's properties reuses its storage.
    MaterialPropertyBlock _block;
    static Material* _defaultMaterial;
};
