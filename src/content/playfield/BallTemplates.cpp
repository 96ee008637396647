// The ball, the bullets and the bursts.
#include <string>

#include "content/playfield/PlayFieldLayout.h"
#include "content/playfield/PlayTemplates.h"
#include "content/playfield/SceneKit.h"
#include "platform/Template.h"
#include "platform/anim/ParticleSystem.h"
#include "playfield/Ball.h"
#include "playfield/Bullet.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Tags.h"

namespace PlayTemplates {
namespace {
namespace L = PlayFieldLayout;

struct BulletLevel {
    float width;  ///< local units; the paddle's shot scale multiplies it
    int damage;
};
// A shot's local height is multiplied by ten times the paddle's y scale when it is fired.
constexpr float kBulletLocalHeight = 0.03f;
// Indexed by gun level minus one. The width grows at every level while the damage rises in steps:
// 1 for levels 1 and 2, 2 for levels 3 and 4, 3 for level 5. Raising kMaxGunLevel without adding
// rows still compiles, but the new rows are zero: no width and no damage.
constexpr BulletLevel kBulletLevels[LevelPlayController::kMaxGunLevel] = {
    {0.06f, 1}, {0.09f, 1}, {0.12f, 2}, {0.16f, 2}, {0.22f, 3},
};
}  // namespace

void RegisterBall(TemplateRegistry& registry) {
    registry.Register(
        Template{kBall, [](GameObject& root) {
                     root.tag = Tags::kBall;
                     root.layer = PlayFieldLayers::kBall;
                     // The sprite takes a full width and height, the collider below a radius: 2 *
                     // 0.15 gives a picture 0.3 across that matches a circle of radius 0.15.
                     // Change both together, or the ball bounces away from its visible edge.
                     SpriteRenderer& look =
                         SceneKit::Sprite(root, SpriteShape::Circle, {2 * L::kBallRadius, 2 * L::kBallRadius},
                                          PlayFieldColors::kBall, L::kOrderBall);
                     SceneKit::MovingBody(root, L::kBallMass, L::kBallGravityScale, true);
                     SceneKit::Circle(root, L::kBallRadius, SceneKit::Material(L::kBallBounciness));
                     // Ball keeps a plain pointer to the renderer on its own object, so that
                     // renderer has to stay in place as long as the ball uses it.
                     root.AddComponent<Ball>()->rend = &look;
                 }});
}

void RegisterBullets(TemplateRegistry& registry) {
    // Gun levels count from 1 and the table from 0, so level 1 reads row 0 and gets the name made
    // of the prefix and "1".
    for (int level = 1; level <= LevelPlayController::kMaxGunLevel; ++level) {
        // A copy that the lambda captures by value. The builder outlives this loop pass, so
        // capturing the local by reference would leave it dangling.
        const BulletLevel bullet = kBulletLevels[level - 1];
        registry.Register(
            Template{LevelPlayController::kBulletPrefix + std::to_string(level), [bullet](GameObject& root) {
                         root.tag = Tags::kBullet;
                         root.layer = PlayFieldLayers::kBullet;
                         SceneKit::Sprite(root, SpriteShape::Capsule, {bullet.width, kBulletLocalHeight},
                                          PlayFieldColors::kBullet, L::kOrderBullet);
                         // Moved by its own code; a body without gravity that meets the box and the bricks.
                         SceneKit::MovingBody(root, 0.01f, 0.0f, true);
                         // Same size as the sprite, so a higher gun level also hits across a wider
                         // strip: 0.06 at level 1, 0.22 at level 5.
                         SceneKit::Box(root, {bullet.width, kBulletLocalHeight});
                         root.AddComponent<Bullet>()->damage = bullet.damage;
                     }});
    }
}
void RegisterBursts(TemplateRegistry& registry) {
    // The box bursts into its pieces; a power-up, a bomb ball or a missile into sparks.
    registry.Register(Template{kBoxBurst, [](GameObject& root) {
                                   auto* burst = root.AddComponent<ParticleSystem>();
                                   burst->burstCount = 40;
                                   burst->shape = SpriteShape::Rect;
                                   burst->sizeMin = 0.12f;
                                   burst->sizeMax = 0.3f;
                                   burst->speedMin = 2.0f;
                                   burst->speedMax = 6.0f;
                                   burst->colors = {Color::Rgb8(255, 255, 255), Color::Rgb8(255, 214, 0),
                                                    Color::Rgb8(100, 180, 255), Color::Rgb8(255, 120, 90)};
                                   // 60 is the highest drawing order in the layout, so the pieces
                                   // cover even the balls at 50.
                                   burst->sortingOrder = L::kOrderBurst;
                               }});
    registry.Register(Template{kPowerBurst, [](GameObject& root) {
                                   auto* burst = root.AddComponent<ParticleSystem>();
                                   // Fewer pieces than the box's 40. Sizes and speeds are not set
                                   // here, so they keep the component's defaults.
                                   burst->burstCount = 18;
                                   burst->shape = SpriteShape::Star;
                                   burst->lifetimeMax = 0.6f;
                                   burst->colors = {Color::Rgb8(255, 255, 255), Color::Rgb8(255, 235, 120),
                                                    Color::Rgb8(120, 220, 255)};
                                   burst->sortingOrder = L::kOrderBurst;
                               }});
}
}  // namespace PlayTemplates
