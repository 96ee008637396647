/*
 * Checks that the game clock follows the set of held freeze reasons: scale 0 while at least one is
 * held, 1 when none is. The set belongs to the running Engine, so each test builds its own.
 */
#include <gtest/gtest.h>

#include "core/PlayFreeze.h"
#include "platform/Clock.h"
#include "platform/Engine.h"

TEST(PlayFreeze, PlayRunsOnlyOnceEveryReasonIsLetGo) {
    Engine engine;
    EXPECT_FALSE(PlayFreeze::Any());
    PlayFreeze::Hold(Freeze::SecondChance);
    PlayFreeze::Hold(Freeze::Pause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    PlayFreeze::Release(Freeze::Pause);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the offer still waits";
    EXPECT_TRUE(PlayFreeze::Holds(Freeze::SecondChance));
    EXPECT_FALSE(PlayFreeze::Holds(Freeze::Pause));
    PlayFreeze::Release(Freeze::SecondChance);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(PlayFreeze::Any());
}

TEST(PlayFreeze, LettingGoOfAReasonNotHeldLeavesTheClockAsTheReasonsSay) {
    Engine engine;
    // Sets the scale without holding a reason. The release then works the scale out from the empty
    // set, giving 1, instead of leaving the 0 it found.
    engine.SetTimeScale(0.0f);  // stopped by someone else
    PlayFreeze::Release(Freeze::Tutorial);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    PlayFreeze::Hold(Freeze::Tutorial);
    PlayFreeze::Hold(Freeze::Tutorial);
    PlayFreeze::Release(Freeze::Tutorial);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "a reason is held once, however often it is asked for";
}

TEST(PlayFreeze, TheReasonsGoWithTheEngine) {
    {
        Engine engine;
        // Left held on purpose, to show that it ends with the engine.
        PlayFreeze::Hold(Freeze::Pause);
    }
    Engine next;
    EXPECT_FALSE(PlayFreeze::Any());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}
