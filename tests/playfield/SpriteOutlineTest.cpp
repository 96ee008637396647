/*
 * Checks how an outline component swaps a sprite's material for the one shared outline material
 * and puts the old one back. Size and colour differ per sprite although the material is shared,
 * because they travel in each renderer's property block. The tests therefore read the block for
 * values and the material pointer for the on or off state.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/SpriteOutline.h"

namespace {
// A bare engine with sprites that all start on the material `own`. `scene` is initialised from
// `engine`, so it has to stay declared after it.
struct Sprites {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    Material own{"Glow", Material::Shader::Sprite};

    SpriteRenderer& Sprite(const char* name) {
        GameObject& o = scene.CreateObject(name);
        auto* r = o.AddComponent<SpriteRenderer>();
        r->sharedMaterial = &own;
        return *r;
    }
};

// Returns a copy of the renderer's current overrides; it has to be fetched again after each
// change.
MaterialPropertyBlock BlockOf(const SpriteRenderer& r) {
    MaterialPropertyBlock b;
    r.GetPropertyBlock(b);
    return b;
}
}  // namespace

TEST(SpriteOutline, SwitchesToTheSharedOutlineMaterialAndBack) {
    Sprites s;
    SpriteRenderer& red = s.Sprite("Red");
    SpriteRenderer& blue = s.Sprite("Blue");
    MaterialPropertyBlock kept;
    kept.SetFloat("_Glow", 0.5f);
    // Set before the outline is added, to show that the outline merges its values into an existing
    // block instead of replacing it.
    red.SetPropertyBlock(kept);

    auto* redOutline = red.gameObject->AddComponent<SpriteOutline>(2.0f);
    redOutline->color = Color{1, 0, 0, 1};
    // Writing the field alone doesn't reach the renderer; OnValidate passes the new colour on.
    redOutline->OnValidate();
    auto* blueOutline = blue.gameObject->AddComponent<SpriteOutline>();
    blueOutline->color = Color{0, 0, 1, 1};
    blueOutline->OnValidate();

    Material* outline = Materials::Find(Materials::kSpriteOutline);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(red.sharedMaterial, outline);
    EXPECT_EQ(blue.sharedMaterial, outline);
    EXPECT_EQ(SpriteOutline::defaultMaterial(), outline);
    EXPECT_FLOAT_EQ(BlockOf(red).GetFloat(Materials::kOutlineSize), 2.0f);
    EXPECT_FLOAT_EQ(BlockOf(red).GetFloat("_Glow"), 0.5f);  // overrides already there stay
    EXPECT_EQ(BlockOf(red).GetColor(Materials::kOutlineColor), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(BlockOf(blue).GetFloat(Materials::kOutlineSize), 1.0f);
    EXPECT_EQ(BlockOf(blue).GetColor(Materials::kOutlineColor), (Color{0, 0, 1, 1}));
    EXPECT_NE(outline->GetColor(Materials::kOutlineColor),
              (Color{0, 0, 1, 1}));  // the shared one is never changed

    // Two ways to switch off, disabling the component and deactivating its object, must both bring
    // back the sprite's own material.
    redOutline->SetEnabled(false);
    EXPECT_EQ(red.sharedMaterial, &s.own);
    blue.gameObject->SetActive(false);
    EXPECT_EQ(blue.sharedMaterial, &s.own);
}

TEST(SpriteOutline, SizeEditedWhileDisabledAppliesOnlyOnEnable) {
    Sprites s;
    SpriteRenderer& sprite = s.Sprite("Star");
    auto* outline = sprite.gameObject->AddComponent<SpriteOutline>();
    outline->SetOutlineSize(3.0f);
    EXPECT_FLOAT_EQ(BlockOf(sprite).GetFloat(Materials::kOutlineSize), 3.0f);

    outline->SetEnabled(false);
    // While disabled, the new size is remembered but the block keeps 3; enabling then applies 5.
    outline->SetOutlineSize(5.0f);
    EXPECT_FLOAT_EQ(BlockOf(sprite).GetFloat(Materials::kOutlineSize), 3.0f);
    outline->SetEnabled(true);
    EXPECT_FLOAT_EQ(BlockOf(sprite).GetFloat(Materials::kOutlineSize), 5.0f);
}

TEST(SpriteOutline, OutlinesTheRendererItWasGivenNotItsOwnObjects) {
    Sprites s;
    SpriteRenderer& target = s.Sprite("Target");
    SpriteRenderer& holder = s.Sprite("Holder");
    // The second argument names the renderer to outline, so the holder's own sprite must keep its
    // material.
    holder.gameObject->AddComponent<SpriteOutline>(1.0f, &target);
    EXPECT_EQ(target.sharedMaterial, Materials::Find(Materials::kSpriteOutline));
    EXPECT_EQ(holder.sharedMaterial, &s.own);
}
