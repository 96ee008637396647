// The real game driven by scripts, headless at 1/60 s, judged by its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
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
// The highest level any level event reports, or 0 when the trace has none. Taking the maximum
// rather than the last event keeps the answer independent of their order.
int MaxLevel(const testrun::Result& r) {
    int level = 0;
    for (const std::string& line : Events(r, TraceEvents::kLevel))
        level = std::max(level, std::stoi(Field(line, "level")));
    return level;
}
}  // namespace

// The script does most of the checking through its `until` lines, which name the expected values
// and a time limit. The last trace line must give "script" as its reason, so the run ended with
// its script and not for another cause.
TEST(Scenario, PlayOnTheMenuStartsLevelOneAndUntilMatchesNumbersBooleansAndText) {
    const testrun::Result r = RunGame(kStartGame +
                                      "until level level=1 target=1 balls=1 secondChance=false within 0.1\n"
                                      "until screen name=GamePlayScreen within 0.5\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Field(r.trace.back(), "reason"), "\"script\"");
}

TEST(Scenario, SameSeedAndScriptGiveTheSameTraceWithoutRealTime) {
    const std::string script = kStartGame + "autoplay on\nwait 25\ndump balls\n";
    const testrun::Result a = RunGame(script, 11);
    const testrun::Result b = RunGame(script, 11);
    const testrun::Result other = RunGame(script, 12);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // A trace worth comparing: levels were played, balls hit the box.
    EXPECT_GE(MaxLevel(a), 3);
    EXPECT_GE(Events(a, TraceEvents::kHit).size(), 10u);
    // Equal sizes are asserted first because the loop indexes both traces by the length of the
    // first.
    ASSERT_EQ(a.trace.size(), b.trace.size());
    for (std::size_t i = 0; i < a.trace.size(); ++i) {
        ASSERT_EQ(testrun::WithoutRealTime(a.trace[i]), testrun::WithoutRealTime(b.trace[i]))
            << "line " << i + 1;
    }
    // The seed is what decides: another seed plays another game.
    std::vector<std::string> x;
    std::vector<std::string> y;
    // The real time and folder must be taken out here as well. Otherwise they alone would make the
    // two lists differ, and the check would pass even if the seed had no effect.
    for (const auto& l : a.trace) x.push_back(testrun::WithoutRealTime(l));
    for (const auto& l : other.trace) y.push_back(testrun::WithoutRealTime(l));
    EXPECT_NE(x, y);
}

TEST(Scenario, DumpCarriesEveryFieldOfTheGameAndEveryBallInPlay) {
    const testrun::Result r = RunGame(kStartGame + "wait 0.5\ndump\ndump balls\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> dumps = Events(r, TraceEvents::kDump);
    ASSERT_EQ(dumps.size(), 2u);
    // The second dump is the one from `dump balls`, so it has the game's fields and the ball list;
    // the first comes from a plain `dump`.
    const std::string& d = dumps[1];
    EXPECT_EQ(Field(d, "screen"), "\"GamePlayScreen\"");
    EXPECT_NE(Field(d, "screens").find("\"GamePlayScreen\""), std::string::npos) << d;
    EXPECT_EQ(Field(d, "level"), "1");
    EXPECT_EQ(Field(d, "target"), "1");
    EXPECT_EQ(Field(d, "balls"), "1");
    EXPECT_EQ(Field(d, "powerups"), "0");
    EXPECT_EQ(Field(d, "isGameOver"), "false");
    EXPECT_EQ(Field(d, "timeScale"), "1");
    EXPECT_EQ(Field(d, "gun"), "0");
    EXPECT_EQ(Field(d, "nonFinite"), "0");
    const std::string paddle = Field(d, "paddle");
    EXPECT_EQ(Field(paddle, "scaleX").empty(), false) << paddle;
    EXPECT_EQ(Field(paddle, "x").empty(), false) << paddle;
    // Field returns the nested object as JSON text, so the outer call can search it in turn.
    EXPECT_EQ(Field(Field(d, "stored"), "Tut"), "1");
    EXPECT_TRUE(Field(dumps[0], "ballList").empty()) << "only `dump balls` lists the balls";
    const std::string balls = Field(d, "ballList");
    ASSERT_EQ(balls.front(), '[');
    // Cuts the first ball out of the array, from its opening brace to the first closing one. For
    // [{"x":1},{"x":2}] the braces are at 1 and 7, so 7 characters from position 1 give {"x":1}.
    // This relies on a ball holding no nested object.
    const std::string ball = balls.substr(1, balls.find('}') - balls.find('{') + 1);
    for (const char* key : {"x", "y", "vx", "vy", "dmg", "scale", "tag"}) {
        EXPECT_FALSE(Field(ball, key).empty()) << key << " in " << ball;
    }
    EXPECT_EQ(Field(ball, "tag"), "\"Ball\"");
    EXPECT_EQ(Field(ball, "dmg"), "1");
}

TEST(Scenario, TheAutopilotSendsFarMoreBallsAtTheBoxThanAStillPaddle) {
    // The same seed, so both runs drop the same first balls; only the paddle differs.
    const testrun::Result still = RunGame(kStartGame + "ads ready no\nwait 30\n", 1);
    const testrun::Result played = RunGame(kStartGame + "ads ready no\nautoplay on\nwait 30\n", 1);
    ASSERT_EQ(still.status, 0) << still.err;
    ASSERT_EQ(played.status, 0) << played.err;
    const std::size_t stillHits = Events(still, TraceEvents::kHit).size();
    const std::size_t playedHits = Events(played, TraceEvents::kHit).size();
    // Whole-number arithmetic: 7 hits with a still paddle make a bound of 10, so the autopilot
    // needs at least 11.
    EXPECT_GT(playedHits, stillHits * 3 / 2) << "still " << stillHits << ", autopilot " << playedHits;
    EXPECT_GT(MaxLevel(played), MaxLevel(still));
    EXPECT_FALSE(Events(played, TraceEvents::kCatch).empty()) << "the autopilot also goes for power-ups";
}

TEST(Scenario, NoAdsRefusesAScriptThatMakesAVideoReady) {
    // The refused command stands on the second line, after a valid one, so the message also proves
    // that script lines are counted from 1. The option is set through `adjust`, which takes a
    // plain function pointer, so the lambda cannot capture anything.
    const testrun::Result r = RunGame("frames 1\nads ready yes\n", 1, [](RunOptions& o) { o.noAds = true; });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.err.find("corvella: script line 2: ads ready: no video can be made ready in a run started with "
                   "--no-ads"),
        std::string::npos)
        << r.err;
}

// Builds the Application directly because RunScript always sets a script path, and this mode is
// the one without a script.
TEST(Scenario, HeadlessWithoutScriptTheAutopilotPlaysOneGameFromTheMenuAndOneLineSumsItUp) {
    RunOptions o;
    o.headless = true;
    o.seed = 2;
    o.dataDir = (testrun::FreshFolder("onegame") / "data").string();
    o.tracePath = (testrun::FreshFolder("onegame") / "trace.jsonl").string();
    Application app(o, RegisterGameContent);
    // Stopped early at level 3; the whole game is what bench/autoplay measures.
    app.SetOneGameLimits(3, Application::kOneGameMaxGameSeconds);
    testing::internal::CaptureStdout();
    const int status = app.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.LastGame().level, 3);
    EXPECT_EQ(app.LastGame().score, 30);
    EXPECT_EQ(app.LastGame().reason, "limit");
    // The whole of standard output has to match, so a second line or a missing newline fails. Game
    // time has two decimals and real time three; their digits are left open because the test does
    // not fix how long the game takes.
    EXPECT_TRUE(std::regex_match(
        out, std::regex(
                 "level=3 score=30 game_s=[0-9]+\\.[0-9]{2} real_s=[0-9]+\\.[0-9]{3} ephemeral=no data_dir=" +
                 o.dataDir + "\n")))
        << out;
}

TEST(Scenario, TheAutopilotTakesTheSecondChanceAndDeclinesWhenTheVideoWasSkipped) {
    // The paddle parked at the side loses the level; then the autopilot answers the offer.
    const std::string loseLevel = kStartGame +
                                  "touchworld 2.7 -4\n"
                                  "until screen name=RewardScreen within 60\n"
                                  "release\n"
                                  "autoplay on\n";
    const testrun::Result watched = RunGame(loseLevel + "until level secondChance=true within 5\n");
    EXPECT_EQ(watched.status, 0) << watched.err;

    const testrun::Result skipped =
        RunGame("ads result skipped\n" + loseLevel + "until raise name=OnGameOver within 10\n");
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    const std::vector<std::string> ads = Events(skipped, TraceEvents::kAds);
    // Also guards the index below: with fewer than two events, size() - 2 would wrap around to a
    // huge number.
    ASSERT_GE(ads.size(), 3u);
    EXPECT_EQ(Field(ads[ads.size() - 2], "action"), "\"show\"");
    EXPECT_EQ(Field(ads.back(), "result"), "\"skipped\"");
    // No level may have begun as a second chance after the skipped video, so the last level event,
    // if there is one, must still say false.
    EXPECT_TRUE(Events(skipped, TraceEvents::kLevel).empty() ||
                Field(Events(skipped, TraceEvents::kLevel).back(), "secondChance") == "false");
}

TEST(Scenario, TouchesKeysAndTheAxisReachTheGameThroughItsInput) {
    // Each dump records the paddle after one kind of input: a touch, a moved touch, the axis and a
    // held key. The axis is set back to 0 before its dump, so it no longer pushes the paddle when
    // the key is held.
    const testrun::Result r = RunGame(
        "store Tut 1\n"
        "key back\n"
        "until screen name=QuitScreen within 0.1\n"
        "key back\n"
        "until screen name=MenuScreen within 0.1\n"
        "wait 1\n"  // the question's window takes half a second to leave
        "click OnPlayButtonClicked\n"
        "until raise name=OnGameStart within 0.1\n"
        // The finger catches level 1's ball, which drops on the right, so the game goes on.
        "touchworld 2 -4\nwait 2\ndump\n"
        "moveworld -1.5 -4\nwait 1\ndump\n"
        "release\naxis 1\nwait 0.25\naxis 0\ndump\n"
        "hold left 0.25\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> dumps = Events(r, TraceEvents::kDump);
    ASSERT_EQ(dumps.size(), 4u);
    // Reads x from the paddle object nested in the dump; std::stof throws if the field is absent,
    // which fails the test.
    auto paddleX = [&](int i) { return std::stof(Field(Field(dumps[i], "paddle"), "x")); };
    EXPECT_NEAR(paddleX(0), 2.0f, 0.05f);
    EXPECT_NEAR(paddleX(1), -1.5f, 0.05f);
    // The axis moves the paddle at 6 units a second while held.
    EXPECT_NEAR(paddleX(2), -1.5f + 1.5f, 0.15f);
    // The key is held from where the axis left the paddle, near 0, and a quarter second at the
    // same speed takes it 1.5 back to the left. The tolerance of 0.15 is one and a half frames of
    // movement, as one frame at 1/60 s covers 0.1.
    EXPECT_NEAR(paddleX(3), 0.0f - 1.5f, 0.15f);
}

TEST(Scenario, ScreenshotWritesAPngOfTheHeadlessPicture) {
    const std::filesystem::path file = testrun::FreshFolder("shot") / "menu.png";
    const testrun::Result r = RunGame("frames 5\nscreenshot " + file.string() + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream png(file, std::ios::binary);
    // Zeroed so that a missing or short file compares unequal instead of leaving the bytes
    // undefined.
    char signature[8] = {};
    png.read(signature, 8);
    // These eight bytes open every PNG file. The explicit length compares exactly that many;
    // nothing past the signature is checked.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(Scenario, AScreenshotAtTheTopOfAScriptShowsTheFirstFrame) {
    const std::filesystem::path folder = testrun::FreshFolder("topshot");
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const testrun::Result top = RunGame("screenshot " + (folder / "top.png").string() + "\n");
    const testrun::Result after = RunGame("frames 1\nscreenshot " + (folder / "after.png").string() + "\n");
    ASSERT_EQ(top.status, 0) << top.err;
    ASSERT_EQ(after.status, 0) << after.err;
    const std::string first = bytes(folder / "after.png");
    // Two missing files would both read as empty and compare equal, so the reference picture must
    // have content first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(bytes(folder / "top.png"), first);
}

TEST(Scenario, SettingsAtTheTopOfAScriptHoldFromStartUp) {
    const testrun::Result r = RunGame("games signedin no\nstore Tut 1\nframes 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> games = Events(r, TraceEvents::kGames);
    ASSERT_FALSE(games.empty());
    // The first games event is the sign-in attempt. Its failure shows that the script's setting
    // was already in force when the game tried to sign in.
    EXPECT_EQ(Field(games.front(), "action"), "\"signin\"");
    EXPECT_EQ(Field(games.front(), "ok"), "false") << games.front();
    // The store line ran before the scene started: the first line after `start` is its event.
    EXPECT_EQ(Field(r.trace[1], "ev"), "\"store\"");
}
