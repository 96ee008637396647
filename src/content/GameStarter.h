#pragma once

#include "platform/Component.h"

/// Stands in for the menu until the screens exist: starts a game when the scene starts and
/// the next one a moment after each game over, so the play field can be played in the
/// window. Lives on its own object ("GameStarter"); remove that object to take it out.
class GameStarter final : public Component {
public:
    static constexpr const char* kObjectName = "GameStarter";
    static constexpr const char* kStartNextGame = "StartNextGame";
    /// Game seconds from a game over to the next game; the game-over hand-over comes after 1 s.
    static constexpr float kNextGameDelay = 2.5f;

    GameStarter();

    /// Shows the game-play screen and raises OnGameStart.
    void StartNextGame();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void ScheduleNextGame();
};
