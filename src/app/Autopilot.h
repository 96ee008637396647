#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Math.h"

class Engine;
class GameObject;
class InputSystem;
class PlayerModel;

/// Plays the game through the same input a player uses. Between frames it answers the
/// screens it knows (closes the tutorial, presses play and restart, takes the second chance
/// when offered and declines when the video did not bring it) by pressing their buttons, and
/// otherwise drags the paddle with the first finger toward the ball or power-up that will
/// reach the paddle's line first, placing the paddle so a ball bounces toward the box.
///
/// That is the perfect player, skill 1. Below it a person plays (`PlayerModel`): one ball
/// watched at a time, a reaction time, a finger of limited speed, aim errors and lapses; at
/// skill 0 the paddle is never touched and a second chance is declined.
class Autopilot {
public:
    /// Most a hit may lie off the paddle's centre, as a share of its width.
    static constexpr float kMaxHitFactor = 0.4f;
    /// Real seconds before the same button is pressed again while it stays on screen.
    static constexpr double kRepressSeconds = 0.5;

    static constexpr double kPerfectSkill = 1.0;

    /// `seed` is the run's: a player below the perfect one draws from a generator of its own
    /// seeded from it, never from the game's.
    explicit Autopilot(Engine& engine, std::uint64_t seed = 0);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    void SetEnabled(bool on);
    bool Enabled() const { return enabled; }
    /// How well the paddle is played, from 0 (never touched) to 1 (perfect, the default);
    /// clamped into that range. Setting it starts the player afresh from the run's seed.
    void SetSkill(double skill);
    double Skill() const { return skill; }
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
    /// Whether the current screen's window is still growing or sliding into place.
    bool CurrentWindowOpening() const;
    void DragPaddle(InputSystem& input);
    void PutFinger(InputSystem& input, float x, float paddleY);
    void LiftFinger(InputSystem& input);
    std::optional<float> PaddleTarget(float& paddleY, float& paddleX);
    double Now() const;

    Engine& engine;
    std::uint64_t seed;
    bool enabled = false;
    double skill = kPerfectSkill;
    std::unique_ptr<PlayerModel> player;
    /// The ball a person is watching (never dereferenced once it has left the level's lists).
    const GameObject* watched = nullptr;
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
