#pragma once

#include <optional>
#include <string>

#include "platform/Math.h"

class Engine;
class InputSystem;

/// Plays the game through the same input a player uses. Between frames it answers the
/// screens it knows (closes the tutorial, presses play and restart, takes the second chance
/// when offered and declines when the video did not bring it) by pressing their buttons, and
/// otherwise drags the paddle with the first finger toward the ball or power-up that will
/// reach the paddle's line first, placing the paddle so a ball bounces toward the box.
class Autopilot {
public:
    /// Most a hit may lie off the paddle's centre, as a share of its width.
    static constexpr float kMaxHitFactor = 0.4f;
    /// Real seconds before the same button is pressed again while it stays on screen.
    static constexpr double kRepressSeconds = 0.5;

    explicit Autopilot(Engine& engine);

    void SetEnabled(bool on);
    bool Enabled() const { return enabled; }
    /// Leaves the first finger to someone else (a script's touch or click) for `frames`
    /// frames; the autopilot puts its own finger down again afterwards.
    void HoldOff(int frames);

    /// Chooses the input of the next frame. Call between frames.
    void BeforeFrame();

    /// The world x the paddle is steered to in this frame, if any (for tests and tuning).
    std::optional<float> LastTarget() const { return lastTarget; }

private:
    bool AnswerScreens(InputSystem& input);
    bool Press(InputSystem& input, const char* button);
    void DragPaddle(InputSystem& input);
    std::optional<float> PaddleTarget(float& paddleY) const;
    double Now() const;

    Engine& engine;
    bool enabled = false;
    int holdOff = 0;
    bool fingerDown = false;
    /// A press under way: its finger goes up at the next frame.
    bool releasePending = false;
    std::string lastPressed;
    double lastPressTime = -1e9;
    bool lastPressedGone = true;
    /// The second chance was asked for in the offer now on screen.
    bool askedForVideo = false;
    double askedAt = 0.0;
    std::optional<float> lastTarget;
};
