// Leaving a game for the menu ends it at once: nothing of it goes on, is stored, sounds or is
// offered behind the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/RunHelpers.h"
#include "platform/TraceEvents.h"

namespace {
using testrun::Events;
using testrun::Field;

/// The events written after the first `screen` event naming the menu that follows line
/// `from`; `at` receives that event's index (-1 when the menu never showed).
std::vector<std::string> AfterMenu(const testrun::Result& r, std::size_t from, int& at) {
    at = -1;
    std::vector<std::string> after;
    for (std::size_t i = from; i < r.trace.size(); ++i) {
        if (at < 0) {
            if (Field(r.trace[i], "ev") == "\"screen\"" && Field(r.trace[i], "name") == "\"MenuScreen\"")
                at = static_cast<int>(i);
            continue;
        }
        after.push_back(r.trace[i]);
    }
    return after;
}

/// The first line, from `from` on, whose event is `ev` (and, when given, whose `name` is
/// `name`); the trace's length when there is none.
std::size_t FirstOf(const testrun::Result& r, const std::string& ev, std::size_t from = 0,
                    const std::string& name = "") {
    for (std::size_t i = from; i < r.trace.size(); ++i) {
        if (Field(r.trace[i], "ev") == "\"" + ev + "\"" &&
            (name.empty() || Field(r.trace[i], "name") == "\"" + name + "\""))
            return i;
    }
    return r.trace.size();
}

void ExpectNothingOfTheGame(const std::vector<std::string>& after) {
    for (const std::string& line : after) {
        const std::string ev = Field(line, "ev");
        for (const char* game : {"store", "level", "hit", "count", "catch", "sfx", "raise", "lost", "ads"}) {
            EXPECT_NE(ev, "\"" + std::string(game) + "\"") << line;
        }
        if (ev == "\"screen\"" || ev == "\"active\"") {
            EXPECT_EQ(Field(line, "name").find("Reward"), std::string::npos) << line;
            EXPECT_EQ(Field(line, "name").find("GameOver"), std::string::npos) << line;
        }
    }
}

TEST(LeaveGame, ExitFromPauseTakesEverythingOutOfPlayAndNothingOfTheGameFollowsOnTheMenu) {
    // The autopilot plays into the levels with many balls, power-ups and a second chance on
    // offer; then the player pauses and leaves, and the menu stands for two minutes.
    const testrun::Result r = testrun::RunGame(
        "store Tut 1\n"
        "ads ready yes\n"
        "click OnPlayButtonClicked\n"
        "autoplay on\n"
        "until level level=6 within 120\n"
        "wait 3\n"
        "autoplay off\n"
        "click Pause\n"
        "until screen name=PauseScreen within 1\n"
        "wait 1\n"  // the window scales in
        "dump\n"
        "click OnExit\n"
        "until screen name=MenuScreen within 1\n"
        "dump\n"
        "wait 120\n"
        "dump\n",
        3);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> dumps = Events(r, TraceEvents::kDump);
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_NE(Field(dumps[0], "balls"), "0") << "a game in full play was left";
    for (std::size_t i = 1; i < dumps.size(); ++i) {
        EXPECT_EQ(Field(dumps[i], "balls"), "0") << dumps[i];
        EXPECT_EQ(Field(dumps[i], "powerups"), "0") << dumps[i];
        EXPECT_EQ(Field(dumps[i], "isGameOver"), "true") << dumps[i];
        EXPECT_EQ(Field(dumps[i], "screen"), "\"MenuScreen\"") << dumps[i];
    }
    const std::string storedBest = Field(Field(dumps[1], "stored"), "HighScore");
    EXPECT_EQ(Field(Field(dumps[2], "stored"), "HighScore"), storedBest);
    int menuAt = -1;
    ExpectNothingOfTheGame(AfterMenu(r, FirstOf(r, TraceEvents::kScreen, 0, "PauseScreen"), menuAt));
    EXPECT_GE(menuAt, 0);
}

TEST(LeaveGame, HomeFromGameOverLeavesNothingOfTheGameBehindTheMenuAndANewGameStartsClean) {
    // Nobody plays: the game ends by itself within two minutes, then home, a minute on the
    // menu, and a new game.
    const testrun::Result r = testrun::RunGame(
        "store Tut 1\n"
        "ads ready no\n"
        "click OnPlayButtonClicked\n"
        "until screen name=GameOverScreen within 120\n"
        "click OnHomeClicked\n"
        "until screen name=MenuScreen within 1\n"
        "wait 60\n"
        "click OnPlayButtonClicked\n"
        "until level level=1 within 1\n"
        "dump\n",
        5);
    ASSERT_EQ(r.status, 0) << r.err;
    int menuAt = -1;
    std::vector<std::string> after =
        AfterMenu(r, FirstOf(r, TraceEvents::kScreen, 0, "GameOverScreen"), menuAt);
    ASSERT_GE(menuAt, 0);
    // Up to the click on Play nothing of the old game.
    const std::size_t play = FirstOf(r, TraceEvents::kSfx, static_cast<std::size_t>(menuAt));
    after.resize(play - static_cast<std::size_t>(menuAt) - 1);
    ExpectNothingOfTheGame(after);
    EXPECT_EQ(Field(Events(r, TraceEvents::kDump).back(), "balls"), "1");
}
}  // namespace
