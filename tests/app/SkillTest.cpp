// The autopilot at a skill, in the real game headless: repeatable, idle at 0, perfect at 1,
// and better on average the higher the skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RunHelpers.h"
#include "app/Application.h"
#include "content/GameContent.h"
#include "platform/TraceEvents.h"

using testrun::Events;
using testrun::Field;
using testrun::kStartGame;
using testrun::RunGame;

namespace {
std::vector<std::string> WithoutRealTime(const testrun::Result& r) {
    std::vector<std::string> lines;
    for (const std::string& l : r.trace) lines.push_back(testrun::WithoutRealTime(l));
    return lines;
}

/// The level one game reached, played from the menu by the autopilot at `skill` on a fresh
/// installation (tutorial first, rewarded video ready), stopped at `maxLevel` or after 10
/// minutes of game time.
int LevelReached(double skill, unsigned long long seed, int maxLevel) {
    RunOptions o;
    o.headless = true;
    o.seed = seed;
    o.skill = skill;
    o.dataDir = (testrun::FreshFolder("skill") / "data").string();
    Application app(o, RegisterGameContent);
    app.SetOneGameLimits(maxLevel, Application::kOneGameMaxGameSeconds);
    app.SetPrintSummary(false);
    EXPECT_EQ(app.Run(), 0) << "skill " << skill << " seed " << seed;
    return app.LastGame().level;
}
}  // namespace

TEST(Skill, TheSameSkillSeedAndScriptGiveTheSameTraceAndSkillOneIsTheAutopilotAsItWas) {
    const std::string play = "autoplay on\nwait 40\ndump balls\n";
    const testrun::Result a = RunGame("autoplay skill 0.5\n" + kStartGame + play, 5);
    const testrun::Result b = RunGame("autoplay skill 0.5\n" + kStartGame + play, 5);
    const testrun::Result perfect = RunGame("autoplay skill 1\n" + kStartGame + play, 5);
    const testrun::Result unset = RunGame(kStartGame + play, 5);
    for (const testrun::Result* r : {&a, &b, &perfect, &unset}) ASSERT_EQ(r->status, 0) << r->err;
    // A game worth comparing: the person hit the box and lost balls.
    EXPECT_GE(Events(a, TraceEvents::kHit).size(), 10u);
    EXPECT_FALSE(Events(a, TraceEvents::kLost).empty());
    EXPECT_EQ(WithoutRealTime(a), WithoutRealTime(b));
    // Skill 1 draws nothing of its own: the same play as with no skill given.
    EXPECT_EQ(WithoutRealTime(perfect), WithoutRealTime(unset));
    EXPECT_NE(WithoutRealTime(a), WithoutRealTime(perfect));
}

TEST(Skill, SkillZeroNeverTouchesThePaddleAndDeclinesTheSecondChance) {
    const testrun::Result r = RunGame(kStartGame +
                                          "autoplay skill 0\nautoplay on\n"
                                          "until screen name=GameOverScreen within 120\n"
                                          "dump\n",
                                      3, [](RunOptions& o) { o.skill = 0.5; });  // the script's skill wins
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> dumps = Events(r, TraceEvents::kDump);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(Field(Field(dumps[0], "paddle"), "x"), "0") << dumps[0];
    bool offered = false;
    for (const std::string& l : Events(r, TraceEvents::kScreen))
        offered = offered || Field(l, "name") == "\"RewardScreen\"";
    EXPECT_TRUE(offered) << "a ready video offers the second chance";
    for (const std::string& l : Events(r, TraceEvents::kAds)) EXPECT_NE(Field(l, "action"), "\"show\"") << l;
    for (const std::string& l : Events(r, TraceEvents::kLevel))
        EXPECT_EQ(Field(l, "secondChance"), "false") << l;
}

TEST(Skill, ALowerSkillNeverPlaysBetterOnAverageOverTheSameSeeds) {
    // Every game stops at level 30, which only the perfect player reaches every time.
    constexpr int kSeeds = 8;
    constexpr int kStop = 30;
    std::map<double, double> mean;
    for (double skill : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        int sum = 0;
        for (unsigned long long seed = 1; seed <= kSeeds; ++seed) sum += LevelReached(skill, seed, kStop);
        mean[skill] = static_cast<double>(sum) / kSeeds;
    }
    double previous = 0.0;
    for (const auto& [skill, level] : mean) {
        EXPECT_GT(level, previous) << "skill " << skill << " averaged level " << level;
        previous = level;
    }
    EXPECT_LE(mean[0.0], 6.0) << "a game nobody plays ends early";
    EXPECT_EQ(mean[1.0], kStop) << "the perfect player reaches the stop in every game";
}
