// The power-ups: one template per power, and the throws that bring a boost ball, a bomb ball
// or a missile into play. Each is a small body that the release pushes upward.
#include <functional>
#include <string>

#include "content/playfield/PlayFieldLayout.h"
#include "content/playfield/PlayTemplates.h"
#include "content/playfield/SceneKit.h"
#include "platform/Template.h"
#include "platform/physics/PhysicsWorld.h"
#include "playfield/Ball.h"
#include "playfield/PowerUp.h"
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
    for (int layer : {kBall, kPowerUp, kMissile, kPaddle, kBullet}) world.SetLayersCollide(kBullet, layer, false);
    for (int layer : {kDefault, kBall, kMissile, kPaddle, kBullet, kBoxDome}) world.SetLayersCollide(kBoxDome, layer, false);
}
}  // namespace PlayFieldLayers

namespace PlayTemplates {
namespace {
namespace L = PlayFieldLayout;

constexpr float kPowerUpRadius = 0.22f;
constexpr float kPowerUpBounciness = 0.7f;

struct PowerLook {
    const char* name;
    SpriteShape icon;
    Color disk;
    std::function<void(PowerUp&)> flags;
};

void BuildPowerUp(GameObject& root, const PowerLook& look) {
    root.layer = PlayFieldLayers::kPowerUp;
    SceneKit::Sprite(root, SpriteShape::Circle, {2 * kPowerUpRadius, 2 * kPowerUpRadius}, look.disk, L::kOrderPowerUp);
    root.AddComponent<SpriteOutline>(2.0f)->color = PlayFieldColors::kOutline;
    GameObject& icon = SceneKit::Child(root, "Icon");
    SceneKit::Sprite(icon, look.icon, {1.3f * kPowerUpRadius, 1.3f * kPowerUpRadius}, Color::White(), L::kOrderPowerUp + 1);
    SceneKit::MovingBody(root, L::kPowerUpMass, L::kPowerUpGravityScale, true);
    SceneKit::Circle(root, kPowerUpRadius, SceneKit::Material(kPowerUpBounciness));
    look.flags(*root.AddComponent<PowerUp>());
}

// A ball of another kind, told apart by its tag; released with the power-ups.
void BuildSpecialBall(GameObject& root, const char* tag, Color color, SpriteShape mark) {
    root.tag = tag;
    root.layer = PlayFieldLayers::kBall;
    SpriteRenderer& look = SceneKit::Sprite(root, SpriteShape::Circle, {2 * L::kBallRadius, 2 * L::kBallRadius}, color,
                                            L::kOrderBall);
    root.AddComponent<SpriteOutline>(1.5f)->color = PlayFieldColors::kOutline;
    GameObject& icon = SceneKit::Child(root, "Mark");
    SceneKit::Sprite(icon, mark, {1.4f * L::kBallRadius, 1.4f * L::kBallRadius}, Color::White(), L::kOrderBall + 1);
    SceneKit::MovingBody(root, L::kBallMass, L::kBallGravityScale, true);
    SceneKit::Circle(root, L::kBallRadius, SceneKit::Material(L::kBallBounciness));
    root.AddComponent<Ball>()->rend = &look;
}

// A missile is thrown like a power-up and taken by the box: half the count goes. Caught by a
// paddle it is defused (a power-up with no power), so it never lies on the paddle for ever.
void BuildMissile(GameObject& root) {
    root.tag = Tags::kMissile;
    root.layer = PlayFieldLayers::kMissile;
    SceneKit::Sprite(root, SpriteShape::Capsule, {0.2f, 0.42f}, PlayFieldColors::kMissile, L::kOrderPowerUp);
    root.AddComponent<SpriteOutline>(2.0f)->color = Color::Rgb8(255, 230, 120);
    GameObject& icon = SceneKit::Child(root, "Mark");
    SceneKit::Sprite(icon, SpriteShape::Bolt, {0.18f, 0.18f}, Color::White(), L::kOrderPowerUp + 1);
    SceneKit::MovingBody(root, L::kPowerUpMass, L::kBallGravityScale, true);
    SceneKit::Box(root, {0.2f, 0.42f}, SceneKit::Material(0.4f));
    root.AddComponent<PowerUp>();
}
}  // namespace

void RegisterPowerUps(TemplateRegistry& registry) {
    static const PowerLook kLooks[] = {
        {kExpander, SpriteShape::ArrowsWide, Color::Rgb8(33, 150, 243), [](PowerUp& p) { p.isExpander = true; }},
        {kBridge, SpriteShape::Bridge, Color::Rgb8(0, 172, 193), [](PowerUp& p) { p.isBridge = true; }},
        {kYellowBalls, SpriteShape::Star, Color::Rgb8(255, 214, 0), [](PowerUp& p) { p.isYellowPower = true; }},
        {kHelperPaddle, SpriteShape::Paddle, Color::Rgb8(124, 179, 66), [](PowerUp& p) { p.isHelperPaddlePower = true; }},
        {kGun, SpriteShape::Bullet, Color::Rgb8(244, 67, 54), [](PowerUp& p) { p.isGun = true; }},
        {kGreenBalls, SpriteShape::Heart, Color::Rgb8(0, 200, 83), [](PowerUp& p) { p.isGreenPower = true; }},
        {kBigBalls, SpriteShape::Plus, Color::Rgb8(255, 112, 67), [](PowerUp& p) { p.isBallIncreasePower = true; }},
        {kSmallBalls, SpriteShape::Minus, Color::Rgb8(79, 195, 247), [](PowerUp& p) { p.isBallDecraesePower = true; }},
    };
    for (const PowerLook& look : kLooks) {
        registry.Register(Template{look.name, [&look](GameObject& root) { BuildPowerUp(root, look); }});
    }
    registry.Register(Template{kBoostBall, [](GameObject& root) {
        BuildSpecialBall(root, Tags::kBoostBall, PlayFieldColors::kBoostBall, SpriteShape::Arrow);
    }});
    registry.Register(Template{kBombBall, [](GameObject& root) {
        BuildSpecialBall(root, Tags::kBomb, PlayFieldColors::kBombBall, SpriteShape::Bomb);
    }});
    registry.Register(Template{kMissile, BuildMissile});
}

std::vector<const Template*> PowerUpOrder(const TemplateRegistry& registry) {
    std::vector<const Template*> order;
    for (const char* name : kPowerUpOrder) order.push_back(registry.Find(name));
    return order;
}
}  // namespace PlayTemplates
