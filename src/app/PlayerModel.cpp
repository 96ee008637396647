#include "app/PlayerModel.h"

#include <algorithm>
#include <cmath>

namespace {
/// The figures of a novice (skill near 0) and of a skilled player (skill near 1); where each
/// comes from is in PlayerModel.md.
constexpr SkillFigures kNovice{0.50, 0.25, 13.0f, 51.0f, 0.15f, 0.12f, 10.0, 1.5, 0.5};
constexpr SkillFigures kSkilled{0.15, 0.25, 35.0f, 360.0f, 0.05f, 0.04f, 120.0, 0.5, 0.5};

/// Keeps the model's skill strictly inside (0, 1): the ends are the still and the perfect
/// player, which the autopilot plays without the model.
constexpr double kSkillMargin = 1e-6;
/// A frame longer than this (a stall, a first step) moves the finger as if it were this long.
constexpr float kMaxStepSeconds = 0.1f;
constexpr double kPi = 3.14159265358979323846;

double Between(double novice, double skilled, double skill) {
    return novice * std::pow(skilled / novice, skill);
}
float Between(float novice, float skilled, double skill) {
    return static_cast<float>(Between(static_cast<double>(novice), static_cast<double>(skilled), skill));
}

/// Spreads the run's seed over the generator's state, so that its draws share nothing with
/// the game's own generator, which takes the seed as it is.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

SkillFigures SkillFigures::ForSkill(double skill) {
    const double s = std::clamp(skill, kSkillMargin, 1.0 - kSkillMargin);
    SkillFigures f;
    f.reactionMedianSeconds = Between(kNovice.reactionMedianSeconds, kSkilled.reactionMedianSeconds, s);
    f.reactionSpread = Between(kNovice.reactionSpread, kSkilled.reactionSpread, s);
    f.fingerSpeed = Between(kNovice.fingerSpeed, kSkilled.fingerSpeed, s);
    f.fingerAcceleration = Between(kNovice.fingerAcceleration, kSkilled.fingerAcceleration, s);
    f.aimErrorFixed = Between(kNovice.aimErrorFixed, kSkilled.aimErrorFixed, s);
    f.aimErrorPerUnit = Between(kNovice.aimErrorPerUnit, kSkilled.aimErrorPerUnit, s);
    f.lapseEverySeconds = Between(kNovice.lapseEverySeconds, kSkilled.lapseEverySeconds, s);
    f.lapseMedianSeconds = Between(kNovice.lapseMedianSeconds, kSkilled.lapseMedianSeconds, s);
    f.lapseSpread = Between(kNovice.lapseSpread, kSkilled.lapseSpread, s);
    return f;
}

PlayerModel::PlayerModel(double skill, std::uint64_t seed)
    : figures(SkillFigures::ForSkill(skill)), generator(Mix(seed)) {}

double PlayerModel::Uniform() {
    // 53 random bits, never 0 or 1, so logarithms stay finite. The generator's output is fixed
    // by the standard; the transforms are our own, so every build draws the same numbers.
    const std::uint64_t bits = generator() >> 11;
    return (static_cast<double>(bits) + 0.5) / 9007199254740992.0;
}

double PlayerModel::Normal() {
    // Box–Muller; one of the pair is enough here.
    return std::sqrt(-2.0 * std::log(Uniform())) * std::cos(2.0 * kPi * Uniform());
}

double PlayerModel::LogNormal(double median, double spread) {
    return median * std::exp(spread * Normal());
}

double PlayerModel::Exponential(double mean) {
    return -mean * std::log(Uniform());
}

double PlayerModel::ReactionTime() {
    return std::min(LogNormal(figures.reactionMedianSeconds, figures.reactionSpread), kMaxReactionSeconds);
}

PlayerModel::Finger PlayerModel::Step(double now, std::optional<float> seen, float paddleX) {
    if (!started) {
        started = true;
        lastTime = now;
        nextLapse = now + Exponential(figures.lapseEverySeconds);
        delay = ReactionTime();
    }
    const float dt =
        static_cast<float>(std::clamp(now - lastTime, 0.0, static_cast<double>(kMaxStepSeconds)));
    lastTime = now;

    // What is seen goes on being seen during a lapse; only the hand stops.
    if (seen && (!lastSeen || std::fabs(*seen - *lastSeen) > kNoticeDistance)) delay = ReactionTime();
    lastSeen = seen;
    sights.push_back(Sight{now, seen});
    while (sights.size() > 1 && sights[1].time <= now - kMaxReactionSeconds) sights.pop_front();

    if (!inLapse && now >= nextLapse) {
        inLapse = true;
        lapseEnd = now + LogNormal(figures.lapseMedianSeconds, figures.lapseSpread);
        nextLapse = lapseEnd + Exponential(figures.lapseEverySeconds);
    }
    if (inLapse) {
        if (now < lapseEnd) {
            // Eyes off the field: the finger leaves the glass and the movement under way is gone.
            fingerDown = false;
            fingerV = 0.0f;
            movementFor.reset();
            aim.reset();
            correctionAt.reset();
            return Finger{};
        }
        inLapse = false;
    }

    if (!fingerDown) {
        // A finger that goes down goes down on the paddle.
        fingerDown = true;
        fingerX = paddleX;
        fingerV = 0.0f;
    }
    Aim(now, Perceived(now));
    MoveFinger(dt);
    return Finger{true, fingerX};
}

std::optional<float> PlayerModel::Perceived(double now) {
    // The latest sight at least one reaction time old.
    const double when = now - delay;
    std::optional<float> perceived;
    for (const Sight& s : sights) {
        if (s.time > when) break;
        perceived = s.seen;
    }
    return perceived;
}

void PlayerModel::Aim(double now, std::optional<float> perceived) {
    if (!perceived) return;  // nothing taken in to go for: the finger stays
    if (!movementFor || std::fabs(*perceived - *movementFor) > kNoticeDistance) {
        // A new movement: it misses by an error that grows with the distance to travel.
        const float travel = std::fabs(*perceived - fingerX);
        aimError = (figures.aimErrorFixed + figures.aimErrorPerUnit * travel) * static_cast<float>(Normal());
        movementFor = perceived;
        correctionAt.reset();
    }
    // Small drifts of what is seen are followed within the same movement.
    aim = *perceived + aimError;
    const bool resting = std::fabs(fingerV) < kRestSpeed && std::fabs(*aim - fingerX) < kNoticeDistance;
    if (resting && !correctionAt && std::fabs(aimError) > kNoticeDistance) {
        // Come to rest off the spot: one reaction later a short correcting move, which misses
        // in its turn by an error of its own, smaller for the shorter way.
        correctionAt = now + ReactionTime();
    }
    if (correctionAt && now >= *correctionAt) {
        aimError = (figures.aimErrorFixed + figures.aimErrorPerUnit * std::fabs(aimError)) *
                   static_cast<float>(Normal());
        correctionAt.reset();
        aim = *perceived + aimError;
    }
}

void PlayerModel::MoveFinger(float dt) {
    if (!aim || dt <= 0.0f) return;
    const float gap = *aim - fingerX;
    const float distance = std::fabs(gap);
    const float direction = gap < 0.0f ? -1.0f : 1.0f;
    const float accel = figures.fingerAcceleration;
    // The fastest speed from which the finger still stops on the spot, braking by accel × dt
    // a step: from n·accel·dt it covers accel·dt²·n(n+1)/2, and what is left of the distance
    // is spread evenly over those steps and one more.
    const float brakeStep = accel * dt;
    const float steps = std::floor(0.5f * (std::sqrt(1.0f + 8.0f * distance / (brakeStep * dt)) - 1.0f));
    const float rest = std::max(distance - brakeStep * dt * steps * (steps + 1.0f) * 0.5f, 0.0f);
    const float stopping = brakeStep * steps + rest / ((steps + 1.0f) * dt);
    const float wanted = direction * std::min(figures.fingerSpeed, stopping);
    const float change = std::clamp(wanted - fingerV, -accel * dt, accel * dt);
    fingerV += change;
    const float step = fingerV * dt;
    if (std::fabs(step) >= distance && step * gap >= 0.0f) {
        // Arrives within this frame.
        fingerX = *aim;
        fingerV = 0.0f;
        return;
    }
    fingerX += step;
}
