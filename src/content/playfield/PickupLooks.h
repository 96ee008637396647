#pragma once

#include <array>
#include <string_view>

#include "content/playfield/PlayTemplates.h"
#include "platform/Math.h"
#include "platform/render/SpriteShape.h"

/// What every thing a release throws looks like, and the help screen's line about it. The
/// power-up templates and the help screen both draw from this one table, so the help shows
/// the very pickups of play.
struct PickupLook {
    enum class Body { Disk, Ball, Missile };
    const char* name;  ///< the template's name
    Body body;
    Color color;       ///< of the disk, the ball or the missile
    SpriteShape icon;  ///< drawn white on the body
    const char* help;
};

namespace PickupLooks {
/// In the order of `PlayTemplates::kPowerUpOrder`.
inline constexpr std::array<PickupLook, 11> kAll{{
    {PlayTemplates::kExpander, PickupLook::Body::Disk, Color::Rgb8(33, 150, 243), SpriteShape::ArrowsWide,
     "Wider paddle; a small one grows back to full size"},
    {PlayTemplates::kBridge, PickupLook::Body::Disk, Color::Rgb8(0, 172, 193), SpriteShape::Bridge,
     "A bridge across the floor for 10 s"},
    {PlayTemplates::kYellowBalls, PickupLook::Body::Disk, Color::Rgb8(255, 214, 0), SpriteShape::Star,
     "Yellow balls: 3 damage a hit"},
    {PlayTemplates::kHelperPaddle, PickupLook::Body::Disk, Color::Rgb8(124, 179, 66), SpriteShape::Paddle,
     "A helper paddle patrols for 7 s"},
    {PlayTemplates::kGun, PickupLook::Body::Disk, Color::Rgb8(244, 67, 54), SpriteShape::Bullet,
     "Gun: the paddle fires; every catch, stronger shots"},
    {PlayTemplates::kGreenBalls, PickupLook::Body::Disk, Color::Rgb8(0, 200, 83), SpriteShape::Heart,
     "Green balls: 5 damage a hit"},
    {PlayTemplates::kBigBalls, PickupLook::Body::Disk, Color::Rgb8(255, 112, 67), SpriteShape::Plus,
     "Larger balls: 4 damage a hit"},
    {PlayTemplates::kSmallBalls, PickupLook::Body::Disk, Color::Rgb8(79, 195, 247), SpriteShape::Minus,
     "Smaller balls: 1 damage a hit"},
    {PlayTemplates::kBoostBall, PickupLook::Body::Ball, Color::Rgb8(255, 120, 200), SpriteShape::Arrow,
     "Boost ball: grows and gains 10 damage off the paddle"},
    {PlayTemplates::kBombBall, PickupLook::Body::Ball, Color::Rgb8(40, 40, 48), SpriteShape::Bomb,
     "Bomb ball: bursts on the box or on a group of bricks"},
    {PlayTemplates::kMissile, PickupLook::Body::Missile, Color::Rgb8(255, 90, 60), SpriteShape::Bolt,
     "Missile: let it reach the box and half its number goes"},
}};

/// The outline of a missile.
inline constexpr Color kMissileOutline = Color::Rgb8(255, 230, 120);

/// The look of the template `name`; the first entry when there is none.
constexpr const PickupLook& Of(std::string_view name) {
    for (const PickupLook& look : kAll) {
        if (name == look.name) return look;
    }
    return kAll[0];
}
}  // namespace PickupLooks
