/*
 * Fills a scene with a fixed arrangement of play field sprites, a particle burst and a UI canvas,
 * so that a test can draw it and look for known colours at known places. Build works from top to
 * bottom, and Sprite, Rect and AddImage hand back references so that it can go on setting what
 * they leave at its default. Play field positions are in world units, while UI positions are
 * offsets from an anchor on the parent. What covers what among the sprites is set by sortingOrder:
 * 0 for the spawn ring, 1 for box and bricks, 2 for balls, paddle and power-ups, 3 for their
 * icons, 4 for particles, 5 for the count.
 */
#include "SampleScene.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace {
Color Rgb(const int (&c)[3]) {
    return Color::Rgb8(c[0], c[1], c[2]);
}

// The position is local: with a parent it is an offset from that parent, without one it is a place
// in the world.
SpriteRenderer& Sprite(Scene& scene, const std::string& name, SpriteShape shape, Vec2 pos, Vec2 size,
                       Color color, int order = 0, GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition({pos.x, pos.y, 0});
    auto* r = o.AddComponent<SpriteRenderer>();
    r->shape = shape;
    r->size = size;
    r->color = color;
    r->sortingOrder = order;
    return *r;
}

// The material is looked up by name and shared, so size and colour go into a property block of
// this renderer; that is how the box (5), the paddle (3) and the power-ups (2.5) can differ in
// outline.
void Outline(SpriteRenderer& r, float size, Color color) {
    r.sharedMaterial = Materials::Find(Materials::kSpriteOutline);
    MaterialPropertyBlock block;
    block.SetFloat(Materials::kOutlineSize, size);
    block.SetColor(Materials::kOutlineColor, color);
    r.SetPropertyBlock(block);
}

GameObject& Rect(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject& o = parent.GetScene().CreateObject(name, &parent);
    o.AddComponent<RectTransform>()->Anchor(anchor, size, pos);
    return o;
}

// Expects an object that already has its RectTransform, as the ones made by Rect and the top bar
// do.
Image& AddImage(GameObject& o, SpriteShape shape, Color color) {
    auto* img = o.AddComponent<Image>();
    img->shape = shape;
    img->color = color;
    return *img;
}

// The icon is a child at local {0, 0}, so it stays centred on the body, and its order 3 puts it
// above the body's 2.
void PowerUp(Scene& scene, Vec2 pos, Color color, SpriteShape icon) {
    SpriteRenderer& body = Sprite(scene, "PowerUp", SpriteShape::Circle, pos, {0.56f, 0.56f}, color, 2);
    Outline(body, 2.5f, Color::White());
    Sprite(scene, "Icon", icon, {0, 0}, {0.34f, 0.34f}, Color::White(), 3, body.gameObject);
}
}  // namespace

void SampleScene::Build(Scene& scene) {
    SceneBuild build(scene);
    const Color white = Color::White();
    const Color ink = Color::Rgb8(33, 37, 41);

    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetPosition({0, 0, -10});
    cam.AddComponent<Camera>()->backgroundColor = Rgb(kBackground);

    // The box with its bricks, tilted by a hit.
    GameObject& rotator = scene.CreateObject("boxRotator");
    rotator.SetPosition({0, 0.6f, 0});
    // The tilt is on the parent, so the box and its count turn together.
    rotator.SetLocalRotation(-12.0f);
    SpriteRenderer& box = Sprite(scene, "Box", SpriteShape::RoundedRect, {0, 0}, {1.7f, 1.7f},
                                 Color::Rgb8(255, 212, 59), 1, &rotator);
    box.roundness = 0.35f;
    Outline(box, 5.0f, white);
    GameObject& count = scene.CreateObject("countTxt", &rotator);
    auto* countText = count.AddComponent<TextMesh>();
    countText->SetText("42");
    countText->characterSize = 0.85f;
    countText->bold = true;
    countText->color = ink;
    // Above the box (1) and also above the particles (4), so the number stays readable during a
    // burst.
    countText->sortingOrder = 5;
    const Color bricks[2] = {Color::Rgb8(240, 101, 149), Color::Rgb8(132, 94, 247)};
    for (int i = 0; i < 6; ++i) {
        // Six bricks centred on x = 0: the first is at -1.55, the last at -1.55 + 5 * 0.62 = 1.55.
        // The step of 0.62 leaves a gap of 0.10 between bricks 0.52 wide.
        const float x = -1.55f + 0.62f * static_cast<float>(i);
        SpriteRenderer& b =
            Sprite(scene, "Brick", SpriteShape::RoundedRect, {x, 2.05f}, {0.52f, 0.26f}, bricks[i % 2], 1);
        b.roundness = 0.4f;
    }

    // Balls, one per look, and power-ups with their icons.
    const Vec2 balls[] = {{-1.6f, -1.2f}, {-1.9f, -2.2f}, {0.9f, -1.5f},
                          {1.8f, -0.6f},  {0.2f, -3.0f},  {-2.2f, 1.0f}};
    // Matched to the positions by index: both arrays need the six entries that the loop reads.
    const Color ballColors[] = {white, white, Color::Rgb8(255, 224, 102), Color::Rgb8(105, 219, 124),
                                white, white};
    for (int i = 0; i < 6; ++i)
        Sprite(scene, "Ball", SpriteShape::Circle, balls[i], {0.3f, 0.3f}, ballColors[i], 2);
    PowerUp(scene, {-1.7f, 3.2f}, Color::Rgb8(250, 82, 82), SpriteShape::ArrowsWide);
    PowerUp(scene, {1.5f, 2.9f}, Color::Rgb8(34, 139, 230), SpriteShape::Bolt);
    PowerUp(scene, {2.1f, -2.4f}, Color::Rgb8(33, 37, 41), SpriteShape::Bomb);
    PowerUp(scene, {-2.0f, -0.3f}, Color::Rgb8(18, 184, 134), SpriteShape::Plus);

    // The paddle along the bottom and a ring marking the spawn point.
    SpriteRenderer& paddle =
        Sprite(scene, "Paddle", SpriteShape::Capsule, {0, -4.0f}, {1.8f, 0.32f}, Rgb(kPaddle), 2);
    Outline(paddle, 3.0f, white);
    Sprite(scene, "Spawn", SpriteShape::Ring, {0, 4.0f}, {0.5f, 0.5f}, Color{1, 1, 1, 0.6f}, 0)
        .ringThickness = 0.3f;

    GameObject& burst = scene.CreateObject("BoxBreakParticles");
    burst.SetPosition({1.2f, 1.4f, 0});
    // The particles move as frames run, so a test has to run some before it takes a picture.
    // Pixels near this burst are a poor choice for a colour check.
    auto* particles = burst.AddComponent<ParticleSystem>();
    particles->colors = {Color::Rgb8(255, 212, 59), white, Color::Rgb8(240, 101, 149)};
    particles->burstCount = 30;
    particles->sortingOrder = 4;

    // The UI: level and best labels on a bar, the pause button, a play button.
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& bar = scene.CreateObject("TopBar", &canvas);
    bar.AddComponent<RectTransform>()->Stretch({0, 1}, {1, 1});
    // Anchored along the whole top edge, the bar adds 0 to the canvas width and is 170 high;
    // moving its centre down by 85, half of that, brings its upper edge level with the canvas top.
    bar.GetComponent<RectTransform>()->sizeDelta = {0, 170};
    bar.GetComponent<RectTransform>()->anchoredPosition = {0, -85};
    // The bar is only a backdrop, so it does not catch pointer hits; the pause button on it has an
    // image of its own for that.
    AddImage(bar, SpriteShape::Rect, Color{0, 0, 0, 0.18f}).raycastTarget = false;
    GameObject& level = Rect(bar, "levelNum", {0, 0.5f}, {420, 120}, {40, 0});
    auto* levelText = level.AddComponent<Text>();
    levelText->SetText("LEVEL 7");
    levelText->fontSize = 64;
    levelText->bold = true;
    levelText->alignment = TextAnchor::MiddleLeft;
    GameObject& best = Rect(bar, "besttxt", {0.5f, 0.5f}, {360, 120}, {0, 0});
    auto* bestText = best.AddComponent<RichText>();
    bestText->SetText("<color=#FFE066>BEST</color> <b>120</b>");
    bestText->fontSize = 52;

    GameObject& pause = Rect(bar, "Pause", {1, 0.5f}, {120, 120}, {-30, 0});
    AddImage(pause, SpriteShape::RoundedRect, white).shadowOffset = 8;
    pause.AddComponent<Button>();
    // Drawn in the background colour, the icon looks cut out of the white button.
    AddImage(Rect(pause, "Icon", {0.5f, 0.5f}, {56, 56}, {}), SpriteShape::Pause, Rgb(kBackground));

    GameObject& play = Rect(canvas, "OnPlayButtonClicked", {0.5f, 0}, {520, 150}, {0, 560});
    Image& playImage = AddImage(play, SpriteShape::RoundedRect, Rgb(kPlayButton));
    playImage.shadowOffset = 12;
    playImage.shadowColor = Color::Rgb8(43, 138, 62);
    play.AddComponent<Button>();
    AddImage(Rect(play, "Icon", {0, 0.5f}, {70, 70}, {70, 0}), SpriteShape::Play, white);
    // Moved 30 to the right of the button's centre to leave room for the icon at the left.
    GameObject& caption = Rect(play, "Caption", {0.5f, 0.5f}, {360, 120}, {30, 0});
    auto* captionText = caption.AddComponent<Text>();
    captionText->SetText("PLAY");
    captionText->fontSize = 72;
    captionText->bold = true;
}
