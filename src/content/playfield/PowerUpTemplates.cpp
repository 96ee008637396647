// The power-ups: one template per power, and the throws that bring a boost ball, a bomb ball
// or a missile into play. Each is a small body that the release pushes upward.
#include <string>

#include "content/playfield/PlayFieldLayout.h"
#include "content/playfield/PlayTemplates.h"
#include "content/playfield/SceneKit.h"
#include "platform/Template.h"
#include "platform/physics/PhysicsWorld.h"
#include "playfield/Ball.h"
#include "playfield/PowerUp.h"
#include "playfield/PowerUpKinds.h"
#include "playfield/SpriteOutline.h"
#include "playfield/Tags.h"

namespace PlayFieldLayers {
void Apply(PhysicsWorld& world) {
    world.SetLayersCollide(kBall, kBall, false);
    world.SetLayersCollide(kBall, kPowerUp, false);
    world.SetLayersCollide(kBall, kMissile, false);
    world.SetLayersCollide(kPowerUp, kPowerUp, false);
    world.SetLayersCollide(kPowerUp, kMissile, false);
    world.SetLayersCollide(kMissile, kMissile, false);
    for (int layer : {kBall, kPowerUp, kMissile, kPaddle, kBullet})
        world.SetLayersCollide(kBullet, layer, false);
    for (int layer : {kDefault, kBall, kMissile, kPaddle, kBullet, kBoxDome})
        world.SetLayersCollide(kBoxDome, layer, false);
}
}  // namespace PlayFieldLayers

namespace PlayTemplates {
namespace {
namespace L = PlayFieldLayout;

constexpr float kPowerUpRadius = 0.22f;
constexpr float kPowerUpBounciness = 0.7f;
constexpr Vec2 kMissileSize{0.2f, 0.42f};

void BuildPowerUp(GameObject& root, const PowerUpKind& look) {
    root.layer = PlayFieldLayers::kPowerUp;
    SceneKit::Sprite(root, SpriteShape::Circle, {2 * kPowerUpRadius, 2 * kPowerUpRadius}, look.color,
                     L::kOrderPowerUp);
    root.AddComponent<SpriteOutline>(2.0f)->color = PlayFieldColors::kOutline;
    GameObject& icon = SceneKit::Child(root, "Icon");
    SceneKit::Sprite(icon, look.icon, {1.3f * kPowerUpRadius, 1.3f * kPowerUpRadius}, Color::White(),
                     L::kOrderPowerUp + 1);
    SceneKit::MovingBody(root, L::kPowerUpMass, L::kPowerUpGravityScale, true);
    SceneKit::Circle(root, kPowerUpRadius, SceneKit::Material(kPowerUpBounciness));
    root.AddComponent<PowerUp>()->power = look.gives;
}

// A ball of another kind, told apart by its tag; released with the power-ups.
void BuildSpecialBall(GameObject& root, const PowerUpKind& look) {
    root.tag = look.tag;
    root.layer = PlayFieldLayers::kBall;
    SpriteRenderer& sprite = SceneKit::Sprite(
        root, SpriteShape::Circle, {2 * L::kBallRadius, 2 * L::kBallRadius}, look.color, L::kOrderBall);
    root.AddComponent<SpriteOutline>(1.5f)->color = PlayFieldColors::kOutline;
    GameObject& icon = SceneKit::Child(root, "Mark");
    SceneKit::Sprite(icon, look.icon, {1.4f * L::kBallRadius, 1.4f * L::kBallRadius}, Color::White(),
                     L::kOrderBall + 1);
    SceneKit::MovingBody(root, L::kBallMass, L::kBallGravityScale, true);
    SceneKit::Circle(root, L::kBallRadius, SceneKit::Material(L::kBallBounciness));
    root.AddComponent<Ball>()->rend = &sprite;
}

// A missile is thrown like a power-up and taken by the box: half the count goes. Caught by a
// paddle it is defused (a power-up with no power), so it never lies on the paddle for ever.
void BuildMissile(GameObject& root, const PowerUpKind& look) {
    root.tag = look.tag;
    root.layer = PlayFieldLayers::kMissile;
    SceneKit::Sprite(root, SpriteShape::Capsule, kMissileSize, look.color, L::kOrderPowerUp);
    root.AddComponent<SpriteOutline>(2.0f)->color = PowerUpKinds::kMissileOutline;
    GameObject& icon = SceneKit::Child(root, "Mark");
    SceneKit::Sprite(icon, look.icon, {0.18f, 0.18f}, Color::White(), L::kOrderPowerUp + 1);
    SceneKit::MovingBody(root, L::kPowerUpMass, L::kBallGravityScale, true);
    SceneKit::Box(root, kMissileSize, SceneKit::Material(0.4f));
    root.AddComponent<PowerUp>();
}
}  // namespace

void RegisterPowerUps(TemplateRegistry& registry) {
    for (const PowerUpKind& kind : PowerUpKinds::kAll) {
        const PowerUpKind* look = &kind;
        switch (kind.body) {
            case PowerUpKind::Body::Disk:
                registry.Register(
                    Template{kind.name, [look](GameObject& root) { BuildPowerUp(root, *look); }});
                break;
            case PowerUpKind::Body::Ball:
                registry.Register(
                    Template{kind.name, [look](GameObject& root) { BuildSpecialBall(root, *look); }});
                break;
            case PowerUpKind::Body::Missile:
                registry.Register(
                    Template{kind.name, [look](GameObject& root) { BuildMissile(root, *look); }});
                break;
        }
    }
}

std::vector<const Template*> PowerUpOrder(const TemplateRegistry& registry) {
    std::vector<const Template*> order;
    for (const PowerUpKind& kind : PowerUpKinds::kAll) order.push_back(registry.Find(kind.name));
    return order;
}
}  // namespace PlayTemplates
