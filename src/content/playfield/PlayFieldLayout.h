#pragma once

#include <array>

#include "platform/Math.h"

class PhysicsWorld;

/// Where the play field's things stand and how they look: a 9:16 view of 10 world units high
/// (camera size 5), the box in the middle, the spawn point above it, the paddle along the
/// bottom with the bridge and the floor below it. Tuned so that a ball leaving the paddle at
/// speed 8 reaches the box and the release pushes are plain to see.
namespace PlayFieldLayout {
inline constexpr float kCameraSize = 5.0f;
inline constexpr Vec3 kCameraPosition{0.0f, 0.0f, -10.0f};

// Physics.
/// Balls fall at 0.6 g: off the paddle at 8 a ball climbs about 5.4 units, past the box.
inline constexpr float kBallGravityScale = 0.6f;
/// Power-ups drift down slower than balls, so there is time to catch them.
inline constexpr float kPowerUpGravityScale = 0.45f;
/// Light enough that the release impulses (≤ 1) give speeds of several units a second.
inline constexpr float kBallMass = 0.1f;
inline constexpr float kPowerUpMass = 0.1f;
inline constexpr float kBallRadius = 0.15f;
inline constexpr float kBallBounciness = 0.85f;

// Places.
inline constexpr Vec3 kBoxPosition{0.0f, 0.6f, 0.0f};
inline constexpr float kBoxSize = 1.2f;
/// Over the box's right edge: level 1's ball gets no push and drops onto the box, so a new
/// player's first level is won by the first ball (its count is 1) and the game has shown how it
/// works before it asks anything. Off the centre line, the ball leaves the box sideways and
/// falls beside it, so a game nobody plays still ends: from the centre it left the box
/// straight up and fell back on the same spot for ever. Low enough that balls and power-ups
/// enter below the level and best labels and the pause button.
inline constexpr Vec3 kSpawnPosition{0.35f, 3.4f, 0.0f};
/// A little above the bottom, so a ball coming down leaves a player a moment more to reach it:
/// the balance report's medians then rise with every step of skill.
inline constexpr Vec3 kPaddlePosition{0.0f, -3.8f, 0.0f};
/// The paddle's collider and looks at scale 1: a fifth of the field's width, so catching a
/// ball asks for aim and good players still lose.
inline constexpr Vec2 kPaddleSize{1.0f, 0.25f};
/// The expander stops growing the paddle when it spans about the field's width.
inline constexpr float kPaddleMaxScaleX = 3.5f;
inline constexpr Vec3 kBridgePosition{0.0f, -4.42f, 0.0f};
inline constexpr Vec2 kBridgeSize{6.0f, 0.12f};
inline constexpr Vec3 kFloorPosition{0.0f, -5.0f, 0.0f};
/// Thick enough that nothing falling at any speed skips it in one physics step, and far wider
/// than the field, so that whatever got past the side walls is lost too instead of falling
/// beside it for ever.
inline constexpr Vec2 kFloorSize{200.0f, 0.9f};
inline constexpr Vec2 kHelperPaddleSize{1.1f, 0.22f};
inline constexpr float kHelperPatrolX = 1.9f;
/// Side walls: tall posts centred on the screen edges.
inline constexpr Vec2 kSideWallSize{0.2f, 14.0f};
inline constexpr float kTopWallY = 5.05f;
/// A last edge under the floor, so nothing leaves the world unseen.
inline constexpr float kBottomWallY = -5.7f;
inline constexpr Vec2 kEdgeSize{5.625f, 0.1f};

// Drawing order of the world.
inline constexpr int kOrderWind = -5;
inline constexpr int kOrderWall = 0;
inline constexpr int kOrderBox = 10;
inline constexpr int kOrderBrick = 12;
inline constexpr int kOrderBoxText = 20;
inline constexpr int kOrderPaddle = 30;
inline constexpr int kOrderPowerUp = 40;
inline constexpr int kOrderBall = 50;
inline constexpr int kOrderBullet = 45;
inline constexpr int kOrderBurst = 60;
}  // namespace PlayFieldLayout

/// The physics layers of the play field. Balls pass through each other and through power-ups
/// (hundreds of balls must not pile up, and a power-up must not break on a ball); power-ups
/// pass through each other; bullets only meet the box, the bricks and the walls. `Apply` sets
/// these rules on a scene's physics world.
namespace PlayFieldLayers {
inline constexpr int kDefault = 0;  ///< walls, box, bricks, bridge, floor, wind
inline constexpr int kBall = 8;     ///< balls, boost balls, bomb balls
inline constexpr int kPowerUp = 9;  ///< power-ups and missiles
inline constexpr int kBullet = 10;
inline constexpr int kPaddle = 11;  ///< the paddle and the helper paddle
/// The round cover of the box that only power-ups meet, so none comes to rest on the box.
inline constexpr int kBoxDome = 12;
/// Missiles meet the box itself (it takes them), not its dome.
inline constexpr int kMissile = 13;
void Apply(PhysicsWorld& world);
}  // namespace PlayFieldLayers

/// The colours of the play field.
namespace PlayFieldColors {
inline constexpr Color kBackground = Color::Rgb8(22, 26, 40);
inline constexpr Color kWall = Color::Rgb8(70, 78, 104);
inline constexpr Color kBall = Color::White();
inline constexpr Color kBridge = Color::Rgb8(120, 220, 255);
inline constexpr Color kHelperPaddle = Color::Rgb8(170, 255, 170);
inline constexpr Color kBullet = Color::Rgb8(255, 240, 120);
inline constexpr Color kWind = Color::Rgb8(150, 200, 255, 48);
inline constexpr Color kText = Color::White();
inline constexpr Color kDamageText = Color::Rgb8(255, 110, 90);
inline constexpr Color kOutline = Color::White();
/// The background colours the game-state controller cross-fades between, one per level.
inline constexpr std::array<Color, 8> kBackgrounds{
    Color::Rgb8(30, 41, 82), Color::Rgb8(64, 28, 76), Color::Rgb8(18, 70, 74), Color::Rgb8(84, 40, 30),
    Color::Rgb8(32, 66, 40), Color::Rgb8(70, 62, 20), Color::Rgb8(46, 46, 62), Color::Rgb8(86, 24, 48),
};
}  // namespace PlayFieldColors
