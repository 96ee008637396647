#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

/// How a person of a given skill moves the paddle: the figures of one skill.
///
/// Skill runs from 0 to 1. At 0 the player touches nothing once the game is under way; at 1
/// the autopilot is perfect and none of these figures apply. In between, each figure runs from
/// its novice value (skill near 0) to its skilled value (skill near 1) geometrically,
/// value = novice × (skilled / novice)^skill, so every figure improves steadily with skill.
/// PlayerModel.md beside this file gives each figure with where it comes from.
struct SkillFigures {
    double reactionMedianSeconds = 0.0;
    double reactionSpread = 0.0;      ///< σ of the log of the reaction time
    float fingerSpeed = 0.0f;         ///< world units a second
    float fingerAcceleration = 0.0f;  ///< world units a second squared
    float aimErrorFixed = 0.0f;       ///< world units, one standard deviation
    float aimErrorPerUnit = 0.0f;     ///< standard deviation per world unit travelled
    double lapseEverySeconds = 0.0;   ///< mean real seconds between lapses
    double lapseMedianSeconds = 0.0;
    double lapseSpread = 0.0;  ///< σ of the log of a lapse's length

    /// The figures of a skill strictly between 0 and 1 (clamped into that range).
    static SkillFigures ForSkill(double skill);
};

/// A person's finger on the paddle: reaction, finger speed and acceleration, aim error and
/// lapses, as `SkillFigures` tells. Every draw comes from its own generator, seeded from the
/// run's seed, so the game's own random draws are left as they were and a skill, seed and
/// script give the same play every time.
class PlayerModel {
public:
    /// A change in what is seen smaller than this (world units, about 1 mm) goes unnoticed.
    static constexpr float kNoticeDistance = 0.08f;
    /// The finger is at rest below this speed (world units a second).
    static constexpr float kRestSpeed = 0.05f;
    /// The longest a reaction is allowed to take (seconds): the slowest draws are cut here.
    static constexpr double kMaxReactionSeconds = 1.5;

    PlayerModel(double skill, std::uint64_t seed);

    /// Where the finger is after a step: on the glass at a world x, or off it.
    struct Finger {
        bool down = false;
        float x = 0.0f;
    };

    /// Advances the player to real time `now` (seconds, never going back). `seen` is where
    /// the watched ball will cross the paddle's line, placed so it bounces toward the box
    /// (nullopt: nothing to go for); `paddleX` is where the finger lands when it is put down
    /// again, on the paddle.
    Finger Step(double now, std::optional<float> seen, float paddleX);

    /// The finger was taken off the glass by something else (a press on a screen); it goes
    /// down on the paddle again at the next step.
    void FingerLifted() { fingerDown = false; }

    const SkillFigures& Figures() const { return figures; }

private:
    struct Sight {
        double time = 0.0;
        std::optional<float> seen;
    };

    double Uniform();  // in (0, 1)
    double Normal();   // standard normal
    double LogNormal(double median, double spread);
    double Exponential(double mean);
    double ReactionTime();
    /// What the player has taken in by now: what was seen one reaction time ago.
    std::optional<float> Perceived(double now);
    void Aim(double now, std::optional<float> perceived);
    void MoveFinger(float dt);

    SkillFigures figures;
    std::mt19937_64 generator;
    bool started = false;
    double lastTime = 0.0;

    bool inLapse = false;
    double lapseEnd = 0.0;
    double nextLapse = 0.0;

    /// What was seen at each step, oldest first, back to the longest reaction.
    std::deque<Sight> sights;
    std::optional<float> lastSeen;
    /// How long what is seen takes to reach the finger: one reaction time, drawn anew at each
    /// sudden change of what is seen.
    double delay = 0.0;

    bool fingerDown = false;
    float fingerX = 0.0f;
    float fingerV = 0.0f;
    /// The movement under way: what it set out for and by how much it misses.
    std::optional<float> movementFor;
    float aimError = 0.0f;
    std::optional<float> aim;
    /// A correction of the miss once the finger has come to rest: when it starts.
    std::optional<double> correctionAt;
};
