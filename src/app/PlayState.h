#pragma once

#include <string>
#include <vector>

/// A reading of where the game stands, from the level flow, the game state and the screen
/// manager, for the dump, the autopilot and the one-game run. Parts of the game that are not
/// in the scene read as empty (level 0, no screen).
struct PlayState {
    static constexpr int kScorePerLevel = 10;

    int level = 0;
    int target = 0;
    int balls = 0;
    int powerups = 0;
    int gun = 0;
    bool isGameOver = false;
    /// The game's second chance has been granted.
    bool secondChanceUsed = false;
    /// The current screen's name; empty when there is no screen manager or screen.
    std::string screen;
    /// The active screens, bottom to top.
    std::vector<std::string> screens;
    /// The game-over screen is current (or, with no game-over screen in the game, the game is
    /// over).
    bool gameOverShown = false;

    static PlayState Read();
};
