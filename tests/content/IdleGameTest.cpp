// A game that nobody plays after Play ends by itself, soon and low: the game is won and lost
// by the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../app/RunHelpers.h"
#include "platform/TraceEvents.h"

namespace {
using testrun::Events;
using testrun::Field;

TEST(IdleGame, EndsOnItsFirstLevelWithinSecondsWhenNobodyCatchesTheFirstBall) {
    for (unsigned long long seed : {1ULL, 2ULL, 3ULL, 4ULL}) {
        const testrun::Result r = testrun::RunGame(
            "store Tut 1\n"
            "ads ready no\n"
            "click OnPlayButtonClicked\n"
            "until raise name=OnGameOver within 300\n",
            seed);
        ASSERT_EQ(r.status, 0) << "seed " << seed << ": " << r.err;
        int highest = 0;
        for (const std::string& line : Events(r, TraceEvents::kLevel))
            highest = std::max(highest, std::stoi(Field(line, "level")));
        EXPECT_EQ(highest, 1) << "seed " << seed;
        // Not one hit: level 1's ball falls past the box and the paddle at rest.
        EXPECT_TRUE(Events(r, TraceEvents::kHit).empty()) << "seed " << seed;
        const std::vector<std::string> raises = Events(r, TraceEvents::kRaise);
        const auto over = std::find_if(raises.begin(), raises.end(), [](const std::string& l) {
            return Field(l, "name") == "\"OnGameOver\"";
        });
        ASSERT_NE(over, raises.end());
        EXPECT_LT(std::stod(Field(*over, "t")), 3.0) << "seed " << seed;
    }
}
}  // namespace
