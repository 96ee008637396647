#pragma once

/// The names every sound is asked for by. Effects play on the effect source, tracks on the
/// music source; "gameover" names both an effect and a track.
namespace ClipNames {
// Effects.
/// A button's click.
inline constexpr const char* kTick = "tick";
/// A ball (not a bomb) strikes anything but a wall.
inline constexpr const char* kSuccessHit = "success_hit";
/// A bomb ball or a missile strikes the box.
inline constexpr const char* kBomb = "Bomb";
/// A power-up strikes anything.
inline constexpr const char* kPower = "Power";
/// The box bursts when a level is complete.
inline constexpr const char* kBoxBurst = "BoxBurst";
/// The game-over screen appears.
inline constexpr const char* kGameOverSfx = "gameover";

// Background tracks.
/// Menu music: the menu, the game-over screen, the music switch.
inline constexpr const char* kGameMenu = "Game-Menu";
/// In-game music: a game starts, the pause screen closes.
inline constexpr const char* kMenu = "menu";
/// Asked for when music is switched on.
inline constexpr const char* kGameOverMusic = "gameover";
}  // namespace ClipNames
