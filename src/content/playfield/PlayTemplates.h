#pragma once

#include <array>
#include <vector>

class TemplateRegistry;
struct Template;

/// The play field's templates, registered under their resource names: the ball, the box
/// looks "Box_0"…"Box_6", the bullets "Bullet_1"…"Bullet_5", the power-ups and the bursts.
namespace PlayTemplates {
inline constexpr const char* kBall = "Ball";
inline constexpr const char* kBoxBurst = "BoxBurst";
inline constexpr const char* kPowerBurst = "PowerBurst";

// The power-up templates in the order the level flow draws from; the gun must be at index 4.
inline constexpr const char* kExpander = "PowerUp_Expander";
inline constexpr const char* kBridge = "PowerUp_Bridge";
inline constexpr const char* kYellowBalls = "PowerUp_YellowBalls";
inline constexpr const char* kHelperPaddle = "PowerUp_HelperPaddle";
inline constexpr const char* kGun = "PowerUp_Gun";
inline constexpr const char* kGreenBalls = "PowerUp_GreenBalls";
inline constexpr const char* kBigBalls = "PowerUp_BigBalls";
inline constexpr const char* kSmallBalls = "PowerUp_SmallBalls";
inline constexpr const char* kBoostBall = "BoostBall";
inline constexpr const char* kBombBall = "BombBall";
inline constexpr const char* kMissile = "Missile";
inline constexpr std::array<const char*, 11> kPowerUpOrder{
    kExpander, kBridge, kYellowBalls, kHelperPaddle, kGun, kGreenBalls,
    kBigBalls, kSmallBalls, kBoostBall, kBombBall, kMissile,
};

void RegisterBall(TemplateRegistry& registry);
/// "Bullet_1"…"Bullet_5": wider and stronger with each gun level.
void RegisterBullets(TemplateRegistry& registry);
/// "Box_0"…"Box_6": each look with its own brick groups, some with wind areas.
void RegisterBoxes(TemplateRegistry& registry);
/// The eight powers and the boost ball, bomb ball and missile that the power-up throws bring.
void RegisterPowerUps(TemplateRegistry& registry);
void RegisterBursts(TemplateRegistry& registry);

/// The power-up templates in `kPowerUpOrder`, as registered.
std::vector<const Template*> PowerUpOrder(const TemplateRegistry& registry);
}  // namespace PlayTemplates
