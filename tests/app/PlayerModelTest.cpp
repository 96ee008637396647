// The player model on its own: figures by skill, reaction, finger limits, lapses and repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/PlayerModel.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

/// The finger over `seconds` of frames while the player sees `seen` (a function of time),
/// starting with the paddle at `paddleX`.
template <class Seen>
std::vector<PlayerModel::Finger> Play(PlayerModel& player, double seconds, Seen seen, float paddleX = 0.0f) {
    std::vector<PlayerModel::Finger> out;
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i <= frames; ++i) out.push_back(player.Step(i * kFrame, seen(i * kFrame), paddleX));
    return out;
}
}  // namespace

TEST(PlayerModel, EveryFigureImprovesWithSkillFromTheNoviceToTheSkilledEnd) {
    // A figure where a larger number is better is negated, so every row must fall.
    auto badness = [](const SkillFigures& f) {
        return std::vector<double>{f.reactionMedianSeconds, -f.fingerSpeed,    -f.fingerAcceleration,
                                   f.aimErrorFixed,         f.aimErrorPerUnit, -f.lapseEverySeconds,
                                   f.lapseMedianSeconds};
    };
    std::vector<double> previous = badness(SkillFigures::ForSkill(0.0));
    for (double s : {0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        const std::vector<double> now = badness(SkillFigures::ForSkill(s));
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_LT(now[i], previous[i]) << "figure " << i << " at " << s;
        previous = now;
    }
    // The ends are the table's novice and skilled figures.
    EXPECT_NEAR(SkillFigures::ForSkill(0.0).reactionMedianSeconds, 0.50, 1e-4);
    EXPECT_NEAR(SkillFigures::ForSkill(1.0).reactionMedianSeconds, 0.15, 1e-4);
    EXPECT_NEAR(SkillFigures::ForSkill(0.0).fingerSpeed, 13.0, 1e-3);
    EXPECT_NEAR(SkillFigures::ForSkill(1.0).lapseEverySeconds, 120.0, 1e-2);
}

TEST(PlayerModel, TheFingerStartsOneReactionAfterTheBallIsSeenAndKeepsToItsSpeedAndAcceleration) {
    // Nothing to go for until t = 1 s, then a ball seen at x 2; the paddle rests at 0.
    const SkillFigures figures = SkillFigures::ForSkill(0.5);
    std::vector<double> onsets;
    for (std::uint64_t seed = 1; seed <= 80; ++seed) {
        PlayerModel player(0.5, seed);
        const auto fingers =
            Play(player, 3.0, [](double t) { return t < 1.0 ? std::nullopt : std::optional<float>(2.0f); });
        if (std::any_of(fingers.begin(), fingers.end(), [](const auto& f) { return !f.down; }))
            continue;  // a lapse came: the onset says nothing of the reaction
        std::optional<double> onset;
        float previousV = 0.0f;
        for (std::size_t i = 1; i < fingers.size(); ++i) {
            const double t = static_cast<double>(i) * kFrame;
            const float v = static_cast<float>((fingers[i].x - fingers[i - 1].x) / kFrame);
            EXPECT_LE(std::fabs(v), figures.fingerSpeed * 1.001f) << "seed " << seed << " t " << t;
            EXPECT_LE(std::fabs(v - previousV), figures.fingerAcceleration * kFrame * 1.01f)
                << "seed " << seed;
            previousV = v;
            if (!onset && fingers[i].x != 0.0f) onset = t - 1.0;
        }
        ASSERT_TRUE(onset.has_value()) << "seed " << seed << " never moved";
        onsets.push_back(*onset);
        // It ends near the ball: within a few spreads of the fixed aim error.
        EXPECT_NEAR(fingers.back().x, 2.0f, 4.0f * figures.aimErrorFixed + 0.1f) << "seed " << seed;
    }
    ASSERT_GE(onsets.size(), 50u);
    std::sort(onsets.begin(), onsets.end());
    // Onsets fall on frames: the median is within a frame or two of the figure.
    EXPECT_NEAR(onsets[onsets.size() / 2], figures.reactionMedianSeconds, 0.04);
    EXPECT_GT(onsets.front(), 0.1) << "no one reacts at once";
}

TEST(PlayerModel, LapsesLiftTheFingerMoreOftenAndLongerForTheNovice) {
    auto offShare = [](double skill) {
        int off = 0;
        int total = 0;
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            PlayerModel player(skill, seed);
            for (const auto& f : Play(player, 600.0, [](double) { return std::optional<float>(0.5f); })) {
                off += f.down ? 0 : 1;
                ++total;
            }
        }
        return static_cast<double>(off) / total;
    };
    const SkillFigures novice = SkillFigures::ForSkill(0.1);
    // Roughly mean length over mean gap: the log-normal's mean is above its median.
    const double noviceShare = offShare(0.1);
    const double skilledShare = offShare(0.9);
    const double noviceExpected =
        novice.lapseMedianSeconds * 1.13 / (novice.lapseEverySeconds + novice.lapseMedianSeconds);
    EXPECT_NEAR(noviceShare, noviceExpected, noviceExpected * 0.3);
    EXPECT_GT(skilledShare, 0.0);
    EXPECT_LT(skilledShare * 5.0, noviceShare);
}

TEST(PlayerModel, TheSameSkillAndSeedMoveTheSameFingerAndAnotherSeedAnother) {
    auto seen = [](double t) { return std::optional<float>(std::sin(t * 1.7) * 2.0f); };
    auto run = [&](std::uint64_t seed) {
        PlayerModel player(0.4, seed);
        return Play(player, 60.0, seen);
    };
    const auto a = run(9);
    const auto b = run(9);
    const auto c = run(10);
    ASSERT_EQ(a.size(), b.size());
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].down, b[i].down) << i;
        ASSERT_EQ(a[i].x, b[i].x) << i;
        differs = differs || a[i].down != c[i].down || a[i].x != c[i].x;
    }
    EXPECT_TRUE(differs);
}
