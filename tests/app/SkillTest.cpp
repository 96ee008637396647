// The autopilot at a skill, in the real game headless: repeatable, idle at 0, perfect at 1,
// and better on average the higher the skill.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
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
/// minutes of game time, keeping its data in `dataDir`.
int LevelReached(double skill, unsigned long long seed, int maxLevel, const std::filesystem::path& dataDir) {
    RunOptions o;
    o.headless = true;
    o.seed = seed;
    o.skill = skill;
    o.dataDir = dataDir.string();
    Application app(o, RegisterGameContent);
    app.SetOneGameLimits(maxLevel, Application::kOneGameMaxGameSeconds);
    app.SetPrintSummary(false);
    EXPECT_EQ(app.Run(), 0) << "skill " << skill << " seed " << seed;
    return app.LastGame().level;
}
struct Game {
    double skill;
    unsigned long long seed;
};

/// The level each game reached, every game played in a process of its own (a copy of this
/// one), several at a time: the games share nothing, and one at a time they take most of a
/// minute. A game whose process fails, or whose checks failed, gives level 0.
std::vector<int> LevelsReachedApart(const std::vector<Game>& games, int maxLevel) {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t atOnce = std::min<std::size_t>(games.size(), std::min(12u, cores));
    std::vector<int> levels(games.size(), 0);
    // Made here, before the copies: each game keeps its data in a folder of its own in it.
    const std::filesystem::path folder = testrun::FreshFolder("skill");
    struct Running {
        pid_t pid;
        int fd;
        std::size_t game;
    };
    std::vector<Running> running;
    std::size_t next = 0;
    auto finishOne = [&] {
        const Running r = running.front();
        running.erase(running.begin());
        int level = 0;
        const ssize_t got = read(r.fd, &level, sizeof level);
        close(r.fd);
        int status = 0;
        waitpid(r.pid, &status, 0);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == sizeof level;
        EXPECT_TRUE(clean) << "the game of skill " << games[r.game].skill << " seed " << games[r.game].seed
                           << " ended with status " << status;
        levels[r.game] = clean ? level : 0;
    };
    while (next < games.size() || !running.empty()) {
        if (next < games.size() && running.size() < atOnce) {
            int fds[2];
            if (pipe(fds) != 0) {
                ADD_FAILURE() << "pipe: " << std::strerror(errno);
                break;
            }
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const int level = LevelReached(games[next].skill, games[next].seed, maxLevel,
                                               folder / ("game-" + std::to_string(next)));
                const bool written = write(fds[1], &level, sizeof level) == sizeof level;
                _exit(written && !::testing::Test::HasFailure() ? 0 : 1);
            }
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                ADD_FAILURE() << "fork: " << std::strerror(errno);
                break;
            }
            running.push_back({pid, fds[0], next++});
        } else {
            finishOne();
        }
    }
    while (!running.empty()) finishOne();
    return levels;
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
    // The best players' games last longest: started first, they no longer end the test alone.
    const std::vector<double> skills = {1.0, 0.75, 0.5, 0.25, 0.0};
    std::vector<Game> games;
    for (double skill : skills) {
        for (unsigned long long seed = 1; seed <= kSeeds; ++seed) games.push_back({skill, seed});
    }
    const std::vector<int> levels = LevelsReachedApart(games, kStop);
    ASSERT_EQ(levels.size(), games.size());
    std::map<double, double> mean;
    for (std::size_t i = 0; i < games.size(); ++i) {
        ASSERT_GE(levels[i], 1) << "skill " << games[i].skill << " seed " << games[i].seed
                                << " gave no level";
        mean[games[i].skill] += static_cast<double>(levels[i]) / kSeeds;
    }
    double previous = 0.0;
    for (const auto& [skill, level] : mean) {
        EXPECT_GT(level, previous) << "skill " << skill << " averaged level " << level;
        previous = level;
    }
    EXPECT_LE(mean[0.0], 6.0) << "a game nobody plays ends early";
    EXPECT_EQ(mean[1.0], kStop) << "the perfect player reaches the stop in every game";
}
