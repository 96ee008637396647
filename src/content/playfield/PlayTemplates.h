#pragma once

#include <vector>

class TemplateRegistry;
struct Template;

/// The play field's templates, registered under their resource names: the ball, the box
/// looks "Box_0"…"Box_6", the bullets "Bullet_1"…"Bullet_5", the power-ups and the bursts.
namespace PlayTemplates {
inline constexpr const char* kBall = "Ball";
inline constexpr const char* kBoxBurst = "BoxBurst";
inline constexpr const char* kPowerBurst = "PowerBurst";

// The power-up templates are named in their table, playfield/PowerUpKinds.h.

void RegisterBall(TemplateRegistry& registry);
/// "Bullet_1"…"Bullet_5": wider and stronger with each gun level.
void RegisterBullets(TemplateRegistry& registry);
/// "Box_0"…"Box_6": each look with its own brick groups, some with wind areas.
void RegisterBoxes(TemplateRegistry& registry);
/// One template per row of `PowerUpKinds::kAll`: the eight powers and the boost ball, bomb
/// ball and missile that the power-up throws bring.
void RegisterPowerUps(TemplateRegistry& registry);
void RegisterBursts(TemplateRegistry& registry);

/// The power-up templates in the order of `PowerUpKinds::kAll`, as registered.
std::vector<const Template*> PowerUpOrder(const TemplateRegistry& registry);
}  // namespace PlayTemplates
