/*
 * Checks the level rules as plain functions of the level number, with no scene, clock or engine. A
 * table runs sample levels through every rule, a second test varies the growth values, and
 * assertions at the end are settled when the file is compiled. Only the number of new balls
 * depends on values held by a LevelRules object; the other rules are static and need just the
 * level.
 */
#include <gtest/gtest.h>

#include <string>

#include "playfield/LevelRules.h"

// The level rules as a table: what each level of a game brings, with the scene's default
// growth (5 balls every 5 levels).

TEST(LevelRules, EachLevelBringsItsBallsWaitsLooksPowerUpsGreetingsAndAchievements) {
    using Look = LevelRules::Look;
    // Rows are chosen around the edges, such as 4 and 5, 19 and 20, or 95 and 100. An achievement
    // of -1 stands for none, while 0 to 4 count the five milestones in rising order. Look::Keep at
    // 175 shows that the switching stops after 150, even though 175 is a multiple of 25.
    const struct {
        int level;
        int newBalls;
        int respawnWait;
        Look look;
        bool push;
        bool powerUps;
        bool morePowerUps;
        bool bricksReturn;
        bool greeting;
        int achievement;
    } rows[] = {
        {1, 0, 2, Look::First, false, false, false, false, false, -1},
        {2, 10, 12, Look::Keep, true, true, false, false, false, -1},
        {3, 0, 12, Look::Keep, true, true, false, false, false, -1},
        {4, 0, 12, Look::Keep, true, true, false, false, false, -1},
        {5, 5, 12, Look::Keep, true, true, false, true, true, -1},
        {10, 5, 12, Look::Keep, true, true, false, true, true, -1},
        {15, 0, 12, Look::Keep, true, true, false, true, true, -1},
        {19, 0, 12, Look::Keep, true, true, false, true, false, -1},
        {20, 5, 20, Look::Keep, true, true, true, true, true, -1},
        {25, 5, 20, Look::Next, true, true, false, true, true, 0},
        {30, 0, 20, Look::Keep, true, true, false, true, true, -1},
        {40, 5, 20, Look::Keep, true, true, true, true, true, -1},
        {50, 5, 20, Look::Next, true, true, false, true, true, 1},
        {95, 5, 20, Look::Keep, true, true, false, true, true, -1},
        {100, 0, 20, Look::Next, true, true, true, true, true, 2},
        {105, 0, 20, Look::Keep, true, true, false, true, true, -1},
        {125, 0, 20, Look::Next, true, true, false, true, true, 3},
        {150, 0, 20, Look::Next, true, true, false, true, true, 4},
        {175, 0, 20, Look::Keep, true, true, false, true, true, -1},
        {200, 0, 20, Look::Keep, true, true, true, true, true, -1},
    };
    const LevelRules rules;
    for (const auto& r : rows) {
        // Adds the level to every failure message, as the expectations themselves do not name the
        // row.
        SCOPED_TRACE("level " + std::to_string(r.level));
        EXPECT_EQ(rules.NewBalls(r.level), r.newBalls);
        EXPECT_EQ(LevelRules::RespawnWait(r.level), r.respawnWait);
        EXPECT_EQ(LevelRules::LookAt(r.level), r.look);
        EXPECT_EQ(LevelRules::PushesReleasedBalls(r.level), r.push);
        EXPECT_EQ(LevelRules::ThrowsPowerUps(r.level), r.powerUps);
        EXPECT_EQ(LevelRules::AddsPowerUp(r.level), r.morePowerUps);
        EXPECT_EQ(LevelRules::BricksReturn(r.level), r.bricksReturn);
        EXPECT_EQ(LevelRules::ShowsGreeting(r.level), r.greeting);
        EXPECT_EQ(LevelRules::AchievementAt(r.level), r.achievement);
    }
}

TEST(LevelRules, TheScenesGrowthValuesSetTheGrowthReleases) {
    // Two balls on every third level, so that 5 no longer grows and 3 does, the reverse of the
    // default.
    const LevelRules everyThird{2, 3};
    EXPECT_EQ(everyThird.NewBalls(2), 10) << "level 2's burst does not depend on the scene";
    EXPECT_EQ(everyThird.NewBalls(3), 2);
    EXPECT_EQ(everyThird.NewBalls(5), 0);
    EXPECT_EQ(everyThird.NewBalls(30), 0) << "no growth on multiples of 15";
    // 99 is a multiple of 3 but not of 15, so it still grows. 102 is too, which leaves the limit
    // at level 100 as the only reason for its zero.
    EXPECT_EQ(everyThird.NewBalls(99), 2);
    EXPECT_EQ(everyThird.NewBalls(102), 0) << "no growth from level 100";
    // A step of 0 has to be caught before any remainder is taken, since dividing by zero is
    // undefined.
    const LevelRules never{5, 0};
    EXPECT_EQ(never.NewBalls(10), 0) << "a growth step of 0 means no growth";
}

static_assert(LevelRules::LookAt(1) == LevelRules::Look::First);
// Ties three constants together: with a switch every 25 levels up to 150 there are 150 / 25 = 6
// switches, hence seven looks, numbered 0 to 6. Changing one constant alone stops the build.
static_assert(LevelRules::kLastLookSwitchLevel / LevelRules::kLookSwitchLevels ==
                  LevelRules::kBoxLookCount - 1,
              "one switch for each look after the first");
