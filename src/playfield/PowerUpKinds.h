#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/SpriteShape.h"
#include "playfield/Tags.h"

/// What a paddle's catch of a power-up gives.
enum class Power : std::uint8_t {
    None,  ///< the throws that are not powers: boost ball, bomb ball, missile
    Expander,
    Gun,
    Bridge,
    YellowBalls,
    HelperPaddle,
    GreenBalls,
    BigBalls,
    SmallBalls,
};

/// What ends a power once given.
enum class PowerEnds : std::uint8_t {
    Nothing,      ///< nothing to end: a throw that is not a power
    PaddleReset,  ///< the paddle's size goes back at each level's start and at a game start
    OwnTimer,     ///< the bridge's and the helper paddle's own routines
    LevelEnd,     ///< the completion burst of a level, and a game start
    GameEnd,      ///< a game start, a game over and leaving a game
};

/// One kind of thing a release throws into the play field: its template, what a catch gives,
/// what ends that, and its look with the help screen's line about it.
struct PowerUpKind {
    /// The recipe of the template: a power-up disk, a ball of another kind, or a missile.
    enum class Body : std::uint8_t { Disk, Ball, Missile };

    const char* name;  ///< the template's resource name, and the name of its copies
    Body body;
    const char* tag;  ///< the tag the contact rules test, or null for a power-up disk
    Power gives;
    const char* traceFlag;  ///< how the `catch` trace names the power
    PowerEnds ends;
    Color color;       ///< of the disk, the ball or the missile
    SpriteShape icon;  ///< drawn white on the body
    const char* help;
};

/// Every kind, in one table that the templates, the help screen, the catch, its trace, the
/// level flow's draw and resets, and the tests all read. Adding a power-up is a row here, its
/// case in `PowerUp::GivePowerToPAddle` and, when it holds state, its end in the level flow.
namespace PowerUpKinds {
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

using Body = PowerUpKind::Body;

/// In the order the level flow draws from. The order sets the odds: a draw of the gun at its
/// top level is replaced by a draw among the kinds after it, so the kinds after the gun are
/// the likelier ones then.
inline constexpr std::array<PowerUpKind, 11> kAll{{
    {kExpander, Body::Disk, nullptr, Power::Expander, "isExpander", PowerEnds::PaddleReset,
     Color::Rgb8(33, 150, 243), SpriteShape::ArrowsWide, "Wider paddle; a small one grows back to full size"},
    {kBridge, Body::Disk, nullptr, Power::Bridge, "isBridge", PowerEnds::OwnTimer, Color::Rgb8(0, 172, 193),
     SpriteShape::Bridge, "A bridge across the floor for 10 s"},
    {kYellowBalls, Body::Disk, nullptr, Power::YellowBalls, "isYellowPower", PowerEnds::LevelEnd,
     Color::Rgb8(255, 214, 0), SpriteShape::Star, "Yellow balls: 3 damage a hit"},
    {kHelperPaddle, Body::Disk, nullptr, Power::HelperPaddle, "isHelperPaddlePower", PowerEnds::OwnTimer,
     Color::Rgb8(124, 179, 66), SpriteShape::Paddle, "A helper paddle patrols for 7 s"},
    {kGun, Body::Disk, nullptr, Power::Gun, "isGun", PowerEnds::GameEnd, Color::Rgb8(244, 67, 54),
     SpriteShape::Bullet, "Gun: the paddle fires; every catch, stronger shots"},
    {kGreenBalls, Body::Disk, nullptr, Power::GreenBalls, "isGreenPower", PowerEnds::LevelEnd,
     Color::Rgb8(0, 200, 83), SpriteShape::Heart, "Green balls: 5 damage a hit"},
    {kBigBalls, Body::Disk, nullptr, Power::BigBalls, "isBallIncreasePower", PowerEnds::LevelEnd,
     Color::Rgb8(255, 112, 67), SpriteShape::Plus, "Larger balls: 4 damage a hit"},
    {kSmallBalls, Body::Disk, nullptr, Power::SmallBalls, "isBallDecraesePower", PowerEnds::LevelEnd,
     Color::Rgb8(79, 195, 247), SpriteShape::Minus, "Smaller balls: 1 damage a hit"},
    {kBoostBall, Body::Ball, Tags::kBoostBall, Power::None, nullptr, PowerEnds::Nothing,
     Color::Rgb8(255, 120, 200), SpriteShape::Arrow, "Boost ball: grows and gains 10 damage off the paddle"},
    {kBombBall, Body::Ball, Tags::kBomb, Power::None, nullptr, PowerEnds::Nothing, Color::Rgb8(40, 40, 48),
     SpriteShape::Bomb, "Bomb ball: bursts on the box or on a group of bricks"},
    {kMissile, Body::Missile, Tags::kMissile, Power::None, nullptr, PowerEnds::Nothing,
     Color::Rgb8(255, 90, 60), SpriteShape::Bolt, "Missile: let it reach the box and half its number goes"},
}};

/// The outline of a missile.
inline constexpr Color kMissileOutline = Color::Rgb8(255, 230, 120);

/// The kind named `name`, or null.
constexpr const PowerUpKind* Find(std::string_view name) {
    for (const PowerUpKind& kind : kAll) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

/// The kind whose catch gives `power`, or null.
constexpr const PowerUpKind* Giving(Power power) {
    for (const PowerUpKind& kind : kAll) {
        if (power != Power::None && kind.gives == power) return &kind;
    }
    return nullptr;
}
}  // namespace PowerUpKinds
