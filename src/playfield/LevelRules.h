#pragma once

/// The rules of the levels: what depends on the level number alone. A plain value with no
/// scene, asked by the level flow, the ball and the box at the moments they act, and tested as
/// a table. Changing a level rule is changing it here.
struct LevelRules {
    /// Balls added by a growth release, and every how many levels one comes (the scene's
    /// `LevelPlayController::levelUpBall` and `ballIncreaseLevel`).
    int levelUpBall = 5;
    int ballIncreaseLevel = 5;

    // --- the target ---------------------------------------------------------------------------
    static constexpr int kFirstTarget = 1;
    /// Each new level adds a step drawn from [kTargetStepMin, kTargetStepMaxExclusive).
    static constexpr int kTargetStepMin = 5;
    static constexpr int kTargetStepMaxExclusive = 15;

    // --- the box's looks ----------------------------------------------------------------------
    static constexpr int kBoxLookCount = 7;           ///< Box_0 … Box_6
    static constexpr int kLookSwitchLevels = 25;      ///< a new look every 25 levels …
    static constexpr int kLastLookSwitchLevel = 150;  ///< … up to level 150

    enum class Look { Keep, First, Next };
    /// What the box's look does as a level is built: the first look on level 1, the next one
    /// every 25 levels up to 150, else it stays.
    static constexpr Look LookAt(int level) {
        if (level == 1) return Look::First;
        if (level <= kLastLookSwitchLevel && level % kLookSwitchLevels == 0) return Look::Next;
        return Look::Keep;
    }

    // --- balls --------------------------------------------------------------------------------
    static constexpr int kBallBurstLevel = 2;  ///< level 2 adds 10 balls
    static constexpr int kBallBurstCount = 10;
    static constexpr int kNoGrowthEvery = 15;
    static constexpr int kGrowthBelowLevel = 100;

    /// Balls made for the releases of a level (not when it is rebuilt after a second chance):
    /// 10 on level 2, `levelUpBall` every `ballIncreaseLevel` levels below 100 except on
    /// multiples of 15, otherwise none.
    constexpr int NewBalls(int level) const {
        if (level == kBallBurstLevel) return kBallBurstCount;
        if (level % kNoGrowthEvery != 0 && level < kGrowthBelowLevel && ballIncreaseLevel != 0 &&
            level % ballIncreaseLevel == 0) {
            return levelUpBall;
        }
        return 0;
    }

    /// Every ball a game can make: the first one and those of every growth level (a second
    /// chance rebuilds a level without new balls).
    constexpr int MaxBallsInAGame() const {
        int n = 1;
        for (int level = 2; level < kGrowthBelowLevel; ++level) n += NewBalls(level);
        return n;
    }

    /// A released ball gets a random push from this level on.
    static constexpr int kPushFromLevel = 2;
    static constexpr bool PushesReleasedBalls(int level) { return level >= kPushFromLevel; }

    static constexpr int kSlowRespawnLevel = 20;
    static constexpr int kWaitLevel1 = 2;
    static constexpr int kWaitToLevel19 = 12;
    static constexpr int kWaitFromLevel20 = 20;
    /// Seconds of game time between re-releases of lost balls: 2 on level 1, 12 up to level
    /// 19, 20 from level 20.
    static constexpr int RespawnWait(int level) {
        return level == 1 ? kWaitLevel1 : (level < kSlowRespawnLevel ? kWaitToLevel19 : kWaitFromLevel20);
    }

    // --- the box's bricks ---------------------------------------------------------------------
    static constexpr int kBrickReturnLevel = 5;
    /// Whether enabling the box brings its bricks back.
    static constexpr bool BricksReturn(int level) { return level >= kBrickReturnLevel; }

    // --- power-ups ----------------------------------------------------------------------------
    static constexpr int kPowersFromLevel = 2;
    static constexpr int kStartPowerupsCount = 2;
    static constexpr int kMorePowerUpsEvery = 20;
    /// Whether a release throws power-ups.
    static constexpr bool ThrowsPowerUps(int level) { return level >= kPowersFromLevel; }
    /// Whether this level's releases throw one power-up more than before, from then on.
    static constexpr bool AddsPowerUp(int level) { return level % kMorePowerUpsEvery == 0; }

    // --- greetings and achievements -----------------------------------------------------------
    static constexpr int kGreetingEvery = 5;
    static constexpr bool ShowsGreeting(int level) { return level % kGreetingEvery == 0; }

    /// The achievement that a new best at `level` unlocks (0 to 4: good job, fantastic,
    /// mind blowing, extraordinary, champ), or -1.
    static constexpr int AchievementAt(int level) {
        switch (level) {
            case 25:
                return 0;
            case 50:
                return 1;
            case 100:
                return 2;
            case 125:
                return 3;
            case 150:
                return 4;
            default:
                return -1;
        }
    }
};
