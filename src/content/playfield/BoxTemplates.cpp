// The seven box looks. Each is the numbered box with its own body, its own brick groups
// around it and, on some looks, wind areas. Bricks are round pegs or diamonds so that nothing
// can come to rest on them; a dome that only power-ups meet keeps them from resting on the box.
#include <string>
#include <vector>

#include "content/playfield/PlayFieldLayout.h"
#include "content/playfield/PlayTemplates.h"
#include "content/playfield/SceneKit.h"
#include "platform/Template.h"
#include "platform/anim/Animator.h"
#include "playfield/Box.h"
#include "playfield/Brick.h"
#include "playfield/LevelPlayController.h"
#include "playfield/LevelRules.h"
#include "playfield/SpriteOutline.h"
#include "playfield/Tags.h"
#include "playfield/Wind.h"

namespace PlayTemplates {
namespace {
namespace L = PlayFieldLayout;

enum class BrickShape { Peg, Diamond };

struct BrickGroup {
    std::vector<Vec2> bricks;  ///< positions relative to the box
};

struct WindArea {
    Vec2 position;  ///< relative to the box
    Vec2 size;
};

struct BoxLook {
    Color body;
    SpriteShape shape;
    float roundness;
    Color outline;
    Color brick;
    BrickShape brickShape;
    std::vector<BrickGroup> groups;
    std::vector<WindArea> winds;
};

constexpr float kPegRadius = 0.14f;
constexpr float kDiamondSide = 0.26f;
/// Encloses the box's corners: a round top nothing can lie still on.
constexpr float kDomeRadius = 0.86f;

// Mirrors a group across the box's vertical axis.
BrickGroup Mirrored(const BrickGroup& g) {
    BrickGroup m;
    for (Vec2 p : g.bricks) m.bricks.push_back({-p.x, p.y});
    return m;
}

std::vector<BrickGroup> Pair(const BrickGroup& left) {
    return {left, Mirrored(left)};
}

std::vector<BrickGroup> Concat(std::vector<BrickGroup> a, const std::vector<BrickGroup>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<BoxLook>& Looks() {
    static const std::vector<BoxLook> looks = {
        // 0: a blue block with two pairs of pegs beneath it.
        {Color::Rgb8(66, 133, 244),
         SpriteShape::RoundedRect,
         0.35f,
         Color::Rgb8(180, 210, 255),
         Color::Rgb8(140, 190, 255),
         BrickShape::Peg,
         Pair({{{-1.0f, -1.0f}, {-0.55f, -1.3f}}}),
         {}},
        // 1: a purple block flanked by columns of diamonds.
        {Color::Rgb8(156, 39, 176),
         SpriteShape::Rect,
         0.0f,
         Color::Rgb8(230, 180, 255),
         Color::Rgb8(210, 140, 240),
         BrickShape::Diamond,
         Pair({{{-1.35f, 0.6f}, {-1.35f, 0.1f}, {-1.35f, -0.4f}}}),
         {}},
        // 2: a teal block under an arch of pegs, with wind on both sides.
        {Color::Rgb8(0, 150, 136),
         SpriteShape::RoundedRect,
         0.8f,
         Color::Rgb8(160, 255, 240),
         Color::Rgb8(120, 230, 210),
         BrickShape::Peg,
         Pair({
             {{-1.1f, 1.1f}, {-0.75f, 1.45f}},
         }),
         {{{-1.9f, -0.6f}, {0.8f, 1.6f}}, {{1.9f, -0.6f}, {0.8f, 1.6f}}}},
        // 3: an orange block in a ring of diamonds.
        {Color::Rgb8(255, 152, 0),
         SpriteShape::RoundedRect,
         0.2f,
         Color::Rgb8(255, 220, 160),
         Color::Rgb8(255, 200, 120),
         BrickShape::Diamond,
         Concat(Pair({{{-1.05f, 0.9f}, {-1.2f, 0.0f}, {-1.05f, -0.9f}}}), {{{{0.0f, -1.25f}}}}),
         {}},
        // 4: a red block over a wide row of pegs, a wind column above the paddle's middle.
        {Color::Rgb8(229, 57, 53),
         SpriteShape::Capsule,
         0.5f,
         Color::Rgb8(255, 190, 180),
         Color::Rgb8(255, 150, 140),
         BrickShape::Peg,
         Pair({{{-1.6f, -1.1f}, {-1.15f, -1.25f}, {-0.7f, -1.4f}}}),
         {{{0.0f, -2.4f}, {1.4f, 0.9f}}}},
        // 5: a green block between two staircases of diamonds.
        {Color::Rgb8(67, 160, 71),
         SpriteShape::RoundedRect,
         0.5f,
         Color::Rgb8(200, 255, 200),
         Color::Rgb8(170, 240, 160),
         BrickShape::Diamond,
         Pair({{{-0.95f, 1.0f}, {-1.35f, 0.55f}}}),
         {}},
        // 6: a golden block behind pegs on every side, winds left, right and below.
        {Color::Rgb8(255, 193, 7),
         SpriteShape::RoundedRect,
         0.6f,
         Color::Rgb8(255, 255, 255),
         Color::Rgb8(255, 230, 130),
         BrickShape::Peg,
         Concat(Pair({{{-1.0f, 1.0f}, {-1.25f, 0.45f}}}), Pair({{{-1.25f, -0.45f}, {-1.0f, -1.0f}}})),
         {{{-2.0f, 0.9f}, {0.7f, 1.2f}}, {{2.0f, 0.9f}, {0.7f, 1.2f}}, {{0.0f, -2.6f}, {2.0f, 0.7f}}}},
    };
    return looks;
}

void AddBrick(GameObject& group, const BoxLook& look, Vec2 at, int n) {
    GameObject& brick = SceneKit::Child(group, "Brick_" + std::to_string(n), {at.x, at.y, 0.0f});
    brick.tag = Tags::kBrick;
    brick.layer = PlayFieldLayers::kDefault;
    if (look.brickShape == BrickShape::Peg) {
        SceneKit::Sprite(brick, SpriteShape::Circle, {2 * kPegRadius, 2 * kPegRadius}, look.brick,
                         L::kOrderBrick);
        SceneKit::Circle(brick, kPegRadius, SceneKit::Material(0.6f));
    } else {
        // A square turned by 45 degrees: a point on top.
        brick.SetLocalRotation(45.0f);
        SceneKit::Sprite(brick, SpriteShape::Rect, {kDiamondSide, kDiamondSide}, look.brick, L::kOrderBrick);
        SceneKit::Box(brick, {kDiamondSide, kDiamondSide}, SceneKit::Material(0.6f));
    }
    brick.AddComponent<Brick>();
}

void BuildBox(GameObject& root, const BoxLook& look) {
    root.tag = Tags::kBox;
    root.layer = PlayFieldLayers::kDefault;
    SceneKit::Box(root, {L::kBoxSize, L::kBoxSize}, SceneKit::Material(0.3f));
    auto* box = root.AddComponent<Box>();

    GameObject& rotator = SceneKit::Child(root, "Rotator");
    SceneKit::Sprite(rotator, look.shape, {L::kBoxSize, L::kBoxSize}, look.body, L::kOrderBox,
                     look.roundness);
    rotator.AddComponent<SpriteOutline>(2.0f)->color = look.outline;
    box->boxRotator = &rotator;

    GameObject& count = SceneKit::Child(root, "Count");
    box->countTxt = &SceneKit::WorldText(count, 0.55f, PlayFieldColors::kText, L::kOrderBoxText);
    GameObject& dmg = SceneKit::Child(root, "DmgPoint", {0.0f, 0.95f, 0.0f});
    box->dmgPoint = &SceneKit::WorldText(dmg, 0.4f, PlayFieldColors::kDamageText, L::kOrderBoxText);
    // Every hit restarts a short pop of the damage label: it swells and rises.
    auto* pop = dmg.AddComponent<Animator>();
    pop->AddState(AnimatorState{"Idle", 0.0f, false, {}, {}, {}, {}});
    AnimatorState hit{"Hit", 0.25f, false, {}, {}, {}, {}};
    hit.scale = {{0.0f, 1.6f}, {0.25f, 1.0f}};
    hit.offsetY = {{0.0f, 0.0f}, {0.25f, 0.2f}};
    pop->AddState(hit);
    pop->AddBool(Box::kHitFlag);
    pop->AddTransition(AnimatorTransition{"", "Hit", Box::kHitFlag, true});

    GameObject& dome = SceneKit::Child(root, "Dome");
    dome.tag = Tags::kBox;
    dome.layer = PlayFieldLayers::kBoxDome;
    SceneKit::Circle(dome, kDomeRadius, SceneKit::Material(0.5f));

    int n = 0;
    for (std::size_t g = 0; g < look.groups.size(); ++g) {
        GameObject& group = SceneKit::Child(root, "BrickGroup_" + std::to_string(g));
        for (Vec2 at : look.groups[g].bricks) AddBrick(group, look, at, n++);
    }
    for (std::size_t w = 0; w < look.winds.size(); ++w) {
        const WindArea& area = look.winds[w];
        GameObject& wind =
            SceneKit::Child(root, "Wind_" + std::to_string(w), {area.position.x, area.position.y, 0.0f});
        SceneKit::Sprite(wind, SpriteShape::RoundedRect, area.size, PlayFieldColors::kWind, L::kOrderWind,
                         0.3f);
        SceneKit::Box(wind, area.size, SceneKit::Material(0.0f, 0.0f, true));
        wind.AddComponent<Wind>();
    }
}
}  // namespace

void RegisterBoxes(TemplateRegistry& registry) {
    const std::vector<BoxLook>& looks = Looks();
    static_assert(LevelRules::kBoxLookCount == 7, "one look per box template");
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const BoxLook* look = &looks[i];
        registry.Register(Template{LevelPlayController::kBoxPrefix + std::to_string(i),
                                   [look](GameObject& root) { BuildBox(root, *look); }});
    }
}
}  // namespace PlayTemplates
