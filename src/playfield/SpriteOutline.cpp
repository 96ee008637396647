/*
 * Enabling saves the renderer's material, swaps in the outline material and writes the outline
 * values; later edits pass through OnValidate to the same UpdateOutline, and disabling puts the
 * saved material back.
 */
#include "playfield/SpriteOutline.h"

#include "platform/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

Material* SpriteOutline::_defaultMaterial = nullptr;

SpriteOutline::SpriteOutline(float outlineSize, SpriteRenderer* renderer)
    : _outlineSize(outlineSize), _spriteRenderer(renderer) {}

SpriteRenderer* SpriteOutline::spriteRenderer() {
    if (_spriteRenderer == nullptr) _spriteRenderer = gameObject->GetComponent<SpriteRenderer>();
    return _spriteRenderer;
}

Material* SpriteOutline::defaultMaterial() {
    if (_defaultMaterial == nullptr) _defaultMaterial = Materials::Find(Materials::kSpriteOutline);
    return _defaultMaterial;
}

void SpriteOutline::OnEnable() {
    SpriteRenderer* renderer = spriteRenderer();
    if (renderer == nullptr) return;
    // Must be saved before the swap below: in the other order OnDisable would put back the outline
    // material itself.
    _preMat = renderer->sharedMaterial;
    renderer->sharedMaterial = defaultMaterial();
    UpdateOutline(_outlineSize);
}

void SpriteOutline::OnDisable() {
    if (SpriteRenderer* renderer = spriteRenderer()) renderer->sharedMaterial = _preMat;
}

void SpriteOutline::SetOutlineSize(float size) {
    _outlineSize = size;
    OnValidate();
}

void SpriteOutline::OnValidate() {
    // While disabled, only the stored size changes; OnEnable applies it later.
    if (IsActiveAndEnabled()) UpdateOutline(_outlineSize);
}

void SpriteOutline::UpdateOutline(float outline) {
    SpriteRenderer* renderer = spriteRenderer();
    if (renderer == nullptr) return;
    // Starts from the renderer's current properties, so that writing the block back keeps values
    // other than the two set here.
    renderer->GetPropertyBlock(_block);
    _block.SetFloat(Materials::kOutlineSize, outline);
    _block.SetColor(Materials::kOutlineColor, color);
    renderer->SetPropertyBlock(_block);
}
