/*
 * Checks the conversion between pixels and world points, the choice of the main camera and where a
 * sprite's outline gets its values. Each test builds its own Engine and puts objects into the
 * current scene, so results hang on engine state: the video sets the screen size and the active
 * cameras decide `Camera::main`. The expected points follow from one scale, the screen height
 * divided by twice the orthographic size.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/video/Video.h"

namespace {
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
}  // namespace

TEST(Camera, ScreenToWorldAndBackWithTopLeftPixels) {
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("Main Camera");
    o.SetPosition({1.0f, 2.0f, -10.0f});
    auto* cam = o.AddComponent<Camera>();
    ASSERT_EQ(Camera::main, cam);
    // No video: the 540 × 960 screen of a headless run; size 5 shows 10 units, 96 px a unit.
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 96.0f);
    EXPECT_NEAR(cam->ViewSize().x, 5.625f, 1e-5f);
    struct Case {
        Vec3 screen;
        Vec3 world;
    };
    // Screen y grows downwards and world y upwards: (366, 576) lies 96 px right of and 96 px below
    // the centre (270, 480), one unit each way from (1, 2), which gives (2, 1). Screen z is the
    // depth from the camera, so 10 becomes -10 + 10 = 0.
    const Case cases[] = {
        {{270, 480, 0}, {1, 2, -10}},        // centre
        {{0, 0, 0}, {-1.8125f, 7, -10}},     // top left
        {{540, 960, 10}, {3.8125f, -3, 0}},  // bottom right, 10 in front of the camera
        {{366, 576, 0}, {2, 1, -10}},
    };
    for (const Case& c : cases) {
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
    }
}

TEST(Camera, ConversionFollowsTheVideoSize) {
    Engine engine;
    std::string error;
    auto video = CreateVideo({.headless = true, .width = 1080, .height = 1920}, &error);
    ASSERT_TRUE(video) << error;
    engine.AddSystem(std::move(video));
    EXPECT_EQ(Screen::width(), 1080);
    auto* cam = engine.CurrentScene().CreateObject("Main Camera").AddComponent<Camera>();
    cam->orthographicSize = 4.0f;
    // 1920 px over 2 × 4 units make 240 px a unit, and the camera sits at the origin. The bottom
    // left corner is therefore -540 / 240 = -2.25 and -960 / 240 = -4.
    ExpectNear(cam->WorldToScreenPoint({1, 1, 0}), {540 + 240, 960 - 240, 0});
    ExpectNear(cam->ScreenToWorldPoint({0, 1920, 0}), {-2.25f, -4, 0});
}

TEST(Camera, MainCameraFallsBackToAnotherEnabledOne) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    auto* first = scene.CreateObject("A").AddComponent<Camera>();
    auto* second = scene.CreateObject("B").AddComponent<Camera>();
    EXPECT_EQ(Camera::main, first);
    // Deactivating the object is enough to take its camera out of the choice; the component stays
    // attached.
    first->gameObject->SetActive(false);
    EXPECT_EQ(Camera::main, second);
    second->gameObject->SetActive(false);
    EXPECT_EQ(Camera::main, nullptr);
}

TEST(SpriteRenderer, OutlineComesFromTheSharedMaterialWithPerRendererOverrides) {
    Engine engine;
    Material* outline = Materials::Find("Sprite-Outline");
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(Materials::Find("Sprite-Outline"), outline);
    EXPECT_EQ(Materials::Find("Sprite-Glow"), nullptr);

    auto* a = engine.CurrentScene().CreateObject("A").AddComponent<SpriteRenderer>();
    auto* b = engine.CurrentScene().CreateObject("B").AddComponent<SpriteRenderer>();
    EXPECT_EQ(a->OutlineWidth(), 0.0f);  // the default material draws no outline
    a->sharedMaterial = b->sharedMaterial = outline;
    EXPECT_FLOAT_EQ(a->OutlineWidth(), Materials::kOutlineUnit);  // the material's default size 1

    MaterialPropertyBlock block;
    a->GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    block.SetFloat("_OutlineSize", 3.0f);
    block.SetColor("_OutlineColor", Color::Rgb8(255, 0, 0));
    a->SetPropertyBlock(block);
    // The block still holds size 3 and only its colour changes. `a` has to stay red below, which
    // needs SetPropertyBlock to keep a copy and not a reference to the caller's block.
    block.SetColor("_OutlineColor", Color::Rgb8(0, 0, 255));
    b->SetPropertyBlock(block);

    EXPECT_FLOAT_EQ(a->OutlineWidth(), 3.0f * Materials::kOutlineUnit);
    EXPECT_EQ(a->OutlineColor(), Color::Rgb8(255, 0, 0));
    EXPECT_EQ(b->OutlineColor(), Color::Rgb8(0, 0, 255));
    EXPECT_EQ(outline->GetColor("_OutlineColor"), Color::White());  // the shared material is untouched
}
