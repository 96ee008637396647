#pragma once

/// Names of the parts of the screen templates that the game's scene wires to the play field
/// (the game-play screen's labels) and that every window shares.
namespace ScreenParts {
/// The part of a window that scales or slides; the window's root carries the backdrop.
inline constexpr const char* kContent = "Content";
/// The game-play screen's label of the level number (`LevelPlayController::levelNum`).
inline constexpr const char* kLevelNum = "LevelNum";
/// The game-play screen's label of the best score (`LevelPlayController::besttxt`).
inline constexpr const char* kBestTxt = "BestTxt";
/// The game-play screen's greeting label (`LevelPlayController::greetingTxt`), inactive
/// until a greeting shows.
inline constexpr const char* kGreetingTxt = "GreetingTxt";
/// The menu's label of the best score (`MenuScreen::bestTxt`).
inline constexpr const char* kMenuBestTxt = "MenuBestTxt";
/// The game-over screen's mark for a new best, shown by its animator.
inline constexpr const char* kNewBest = "NewBest";
}  // namespace ScreenParts
