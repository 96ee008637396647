#pragma once

class GameObject;

/// What the play field and the services ask of the screen manager: the button click, pause,
/// game over and the second-chance offer. The screen manager (screens/GameManager) implements
/// it and publishes itself here, so the play field and the services reach it without
/// depending on the screens, which sit above them.
class ScreenRequests {
public:
    /// The screen manager while it lives; null before it is created and after it is destroyed.
    static ScreenRequests* instance;

    /// Plays the button click "tick".
    virtual void PlayButtonClickSound() = 0;
    /// Shows the pause screen unless the game is over.
    virtual void PauseGame() = 0;
    /// Takes `currentScreen` away at once and shows the game-over screen.
    virtual void OnGameOver(GameObject* currentScreen) = 0;
    /// Shows the second-chance offer; the caller has already stopped the game clock.
    virtual void RewardScreen() = 0;
    /// Whether the offer's screen can be shown: made already, or its template registered.
    virtual bool CanShowRewardScreen() const = 0;
    /// Whether the offer is the current screen.
    virtual bool RewardScreenIsCurrent() const = 0;

protected:
    ScreenRequests() = default;
    ScreenRequests(const ScreenRequests&) = default;
    ScreenRequests& operator=(const ScreenRequests&) = default;
    ~ScreenRequests() = default;
};
