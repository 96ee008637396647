// A game that nobody plays after Play is won on level 1 by the first ball, then ends by itself,
// soon and low: the rest is won and lost by the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../app/RunHelpers.h"
#include "platform/TraceEvents.h"

namespace {
using testrun::Events;
using testrun::Field;

TEST(IdleGame, TheFirstBallWinsLevelOneAndTheGameEndsByItselfWithinTwoMinutes) {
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
        EXPECT_GE(highest, 2) << "seed " << seed << ": level 1's ball drops onto the box and wins it";
        EXPECT_LE(highest, 10) << "seed " << seed;
        const std::vector<std::string> hits = Events(r, TraceEvents::kHit);
        ASSERT_FALSE(hits.empty()) << "seed " << seed;
        EXPECT_LT(std::stod(Field(hits.front(), "t")), 2.0) << "seed " << seed << ": the first ball, at once";
        const std::vector<std::string> raises = Events(r, TraceEvents::kRaise);
        const auto over = std::find_if(raises.begin(), raises.end(), [](const std::string& l) {
            return Field(l, "name") == "\"OnGameOver\"";
        });
        ASSERT_NE(over, raises.end());
        EXPECT_LT(std::stod(Field(*over, "t")), 120.0) << "seed " << seed;
    }
}
}  // namespace
