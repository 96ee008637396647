#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

class Animator;
class Text;

/// The game-over screen: plays the game-over sound and the menu music, counts the game's
/// score up from 0, shows the best score and tells its animator whether this game set a new
/// best. Leads home, to a new game and to sharing a screenshot.
class GameOver final : public Component {
public:
    static constexpr const char* kScoreAnimation = "ScoreAnimation";
    /// The animator's state shown when the screen appears.
    static constexpr const char* kIdleState = "Idle";
    /// The animator's flag that is true when this game set a new best.
    static constexpr const char* kHighScoreParameter = "HighScore";
    /// Game seconds between two values of the count-up (one value a frame in practice).
    static constexpr double kCountStepSeconds = 0.005;

    /// Shows the score while it counts up.
    Text* scoreTxt = nullptr;
    /// Shows the best score.
    Text* highScoreTxt = nullptr;
    /// The screen's animator, with the state "Idle" and the flag "HighScore"; set by the
    /// template (the one on the screen's own object when left unset).
    Animator* anim = nullptr;

    void OnHomeClicked();
    /// Starts a new game; the screen manager's restart handler plays the click.
    void OnRestart();
    void ShareButton();

    void Awake() override;
    void OnEnable() override;

private:
    /// Shows every value from 0 to the level × 10, one per wait of 0.005 s of game time;
    /// ends on the score, or when the screen is deactivated.
    Routine ScoreAnimation();
};
