#include <gtest/gtest.h>

#include "ServerRig.h"
#include "server/Signing.h"

using nlohmann::json;

namespace {

/// Plays one verified game for `player` at `level`.
std::int64_t Play(ServerRig& rig, LeaderboardClient& player, int level, bool daily = false) {
    const json ticket = rig.Ticket(player, daily);
    rig.Advance(20000);
    const ClientAnswer a = rig.Submit(player, ticket, StandInReplay(ticket["seed"], level, 20));
    EXPECT_EQ(a.status, 202) << a.body;
    rig.VerifyAll();
    return json::parse(a.body)["submission"];
}

std::vector<int> Levels(const json& page) {
    std::vector<int> out;
    for (const json& e : page["entries"]) {
        out.push_back(e["level"]);
    }
    return out;
}

}  // namespace

TEST_P(OnBothDatabases, BoardsArePagedRankedAndCached) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    const int levels[] = {7, 40, 12, 40, 3, 55, 12};
    std::vector<std::unique_ptr<LeaderboardClient>> players;
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        players.push_back(rig.NewPlayer("player " + std::to_string(i)));
        Play(rig, *players.back(), levels[i]);
    }
    // A worse game later changes nothing; a better one raises the player's best.
    Play(rig, *players[4], 2);
    Play(rig, *players[4], 13);

    auto reader = rig.NewClient();
    const ClientAnswer first = reader->Get("/v1/boards/all?limit=3");
    ASSERT_EQ(first.status, 200) << first.body;
    const json page1 = json::parse(first.body);
    EXPECT_EQ(Levels(page1), (std::vector<int>{55, 40, 40}));
    EXPECT_EQ(page1["entries"][1]["rank"], 2);
    EXPECT_EQ(page1["entries"][2]["rank"], 2) << "ties share a rank";
    ASSERT_TRUE(page1["next"].is_string());
    const json page2 =
        json::parse(reader->Get("/v1/boards/all?limit=3&after=" + page1["next"].get<std::string>()).body);
    EXPECT_EQ(Levels(page2), (std::vector<int>{13, 12, 12}));
    EXPECT_EQ(page2["entries"][0]["rank"], 4);
    EXPECT_EQ(page2["entries"][2]["rank"], 5);
    const json page3 =
        json::parse(reader->Get("/v1/boards/all?limit=3&after=" + page2["next"].get<std::string>()).body);
    EXPECT_EQ(Levels(page3), (std::vector<int>{7}));
    EXPECT_TRUE(page3["next"].is_null());

    // The cap, and bad paging.
    EXPECT_EQ(json::parse(reader->Get("/v1/boards/all?limit=100000").body)["limit"], 100);
    for (const char* bad : {"/v1/boards/all?limit=0", "/v1/boards/all?limit=ten",
                            "/v1/boards/all?after=1;DROP", "/v1/boards/all?after=1.2"}) {
        EXPECT_EQ(reader->Get(bad).status, 400) << bad;
    }

    // Caching: a tag, and 304 for a client that has the page.
    EXPECT_EQ(first.cacheControl, "public, max-age=5");
    ASSERT_FALSE(first.etag.empty());
    EXPECT_EQ(reader->Get("/v1/boards/all?limit=3", first.etag).status, 304);
    EXPECT_EQ(reader->Get("/v1/boards/all?limit=4", first.etag).status, 200);

    // The window around a player, and a player's best and rank.
    const std::int64_t twelve = page2["entries"][1]["player"];
    const json around =
        json::parse(reader->Get("/v1/boards/all/around/" + std::to_string(twelve) + "?each=1").body);
    EXPECT_EQ(Levels(around), (std::vector<int>{13, 12, 12}));
    const json standing = json::parse(reader->Get("/v1/players/" + std::to_string(twelve)).body);
    EXPECT_EQ(standing["best"]["rank"], 5);
    EXPECT_EQ(standing["best"]["level"], 12);
    EXPECT_EQ(reader->Get("/v1/players/99999").status, 404);
    EXPECT_EQ(reader->Get("/v1/boards/all/around/99999").status, 404);
}

TEST_P(OnBothDatabases, AVerifiedGamesReplayIsServedAsSubmitted) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    auto ada = rig.NewPlayer("Ada");
    const json ticket = rig.Ticket(*ada);
    rig.Advance(20000);
    const std::string replay = StandInReplay(ticket["seed"], 9, 20);
    const std::int64_t game = json::parse(rig.Submit(*ada, ticket, replay).body)["submission"];
    auto reader = rig.NewClient();
    EXPECT_EQ(reader->Get("/v1/games/" + std::to_string(game) + "/replay").status, 404) << "not verified yet";
    rig.VerifyAll();
    const ClientAnswer served = reader->Get("/v1/games/" + std::to_string(game) + "/replay");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, replay);
    EXPECT_EQ(served.cacheControl, "public, max-age=31536000, immutable");
    const json info = json::parse(reader->Get("/v1/games/" + std::to_string(game)).body);
    EXPECT_EQ(info["level"], 9);
    EXPECT_EQ(info["build"], "standin+corvella-a");
    EXPECT_EQ(info["name"], "Ada");
}

TEST_P(OnBothDatabases, TheDailyChallengeHasOneSeedForEveryoneAndABoardOfItsOwn) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    auto ada = rig.NewPlayer("Ada");
    auto bob = rig.NewPlayer("Bob");
    const json a = rig.Ticket(*ada, true);
    const json b = rig.Ticket(*bob, true);
    EXPECT_EQ(a["seed"], b["seed"]);
    EXPECT_EQ(a["day"], UtcDay(rig.NowSeconds() * 1000));
    EXPECT_EQ(a["seed"], DailySeed(rig.Secret(), a["day"].get<std::string>()));
    EXPECT_NE(rig.Ticket(*ada)["seed"], a["seed"]) << "an ordinary ticket has a seed of its own";
    EXPECT_EQ(a.dump().find(rig.Secret()), std::string::npos);

    rig.Advance(20000);
    ASSERT_EQ(rig.Submit(*ada, a, StandInReplay(a["seed"], 21, 20)).status, 202);
    Play(rig, *bob, 33);  // not the day's challenge
    auto reader = rig.NewClient();
    const json day = json::parse(reader->Get("/v1/boards/day/" + a["day"].get<std::string>()).body);
    EXPECT_EQ(Levels(day), (std::vector<int>{21}));
    EXPECT_EQ(json::parse(reader->Get("/v1/boards/today").body)["entries"], day["entries"]);
    EXPECT_EQ(Levels(json::parse(reader->Get("/v1/boards/all").body)), (std::vector<int>{33, 21}));
    EXPECT_EQ(json::parse(reader->Get("/v1/boards/day/1999-01-01").body)["entries"].size(), 0u);
}
