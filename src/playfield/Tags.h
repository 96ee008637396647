#pragma once

/// The tags the play field's contact rules test. A template's tag decides how the ball, the
/// box, the bricks and the power-ups treat it; code never changes a tag.
namespace Tags {
inline constexpr const char* kBall = "Ball";
inline constexpr const char* kBoostBall = "BoostBall";
/// A bomb ball.
inline constexpr const char* kBomb = "Bomb";
inline constexpr const char* kBox = "Box";
inline constexpr const char* kBrick = "Brick";
inline constexpr const char* kBullet = "Bullet";
inline constexpr const char* kMissile = "Missile";
inline constexpr const char* kPaddle = "Paddle";
inline constexpr const char* kHelperPaddle = "HelperPaddle";
inline constexpr const char* kBridge = "Bridge";
/// The walls.
inline constexpr const char* kBoundary = "Boundary";
}  // namespace Tags
