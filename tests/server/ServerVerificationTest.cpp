#include <gtest/gtest.h>

#include "ServerRig.h"
#include "server/VerifierPool.h"

using nlohmann::json;

TEST(ServerTime, AGamesTimeMustFitTheRealTimeSinceItsTicket) {
    struct Case {
        std::int64_t gameMs;
        std::int64_t realMs;
        bool fits;
    };
    const Case cases[] = {
        {60000, 60000, true}, {68000, 60000, true},  {68001, 60000, false},  // 5 % plus 5 s over
        {30000, 60000, true}, {29999, 60000, false},                         // half
        {5000, 0, true},      {5001, 0, false},      {600000, 400000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!TimeProblem(c.gameMs, c.realMs).has_value(), c.fits) << c.gameMs << " in " << c.realMs;
    }
}

TEST_P(OnBothDatabases, OnlyVerifiedGamesOfTheirTicketsSeedAndTimeReachTheBoard) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    struct Case {
        std::string what;
        int level;
        double gameSeconds;  ///< the real time between ticket and submission is 60 s
        std::string act;
        std::string build;
        std::int64_t seedChange;
        std::string reason;  ///< empty: accepted
    };
    const Case cases[] = {
        {"a verified game", 101, 60, "ok", "", 0, ""},
        {"an older build's game", 30, 58, "ok", "standin+corvella-b", 0, ""},
        {"an edited replay", 120, 60, "diverge", "", 0,
         "does not play back as recorded: first differing frame=300"},
        {"a stretched time step", 120, 60, "refuse", "", 0, "refused: corvella: a time step"},
        {"a foreign build", 120, 60, "ok", "0.9.0+ffffffffffffffff", 0,
         "unknown build '0.9.0+ffffffffffffffff'"},
        {"another seed", 120, 60, "ok", "", 1, "is not its ticket's seed"},
        {"a slowed game", 120, 29, "ok", "", 0, "less than half the real time"},
        {"a game faster than real time", 120, 69, "ok", "", 0, "exceeds the real time"},
        {"a verifier that spins", 120, 60, "spin", "", 0, "verification passed its"},
        {"a verifier that eats memory", 120, 60, "eat", "", 0, "memory bound"},
        {"a verifier that crashes", 120, 60, "crash", "", 0, "crashed"},
    };
    // A spinning verifier meets its CPU bound, or on a crowded machine its real-time bound first.
    std::vector<std::int64_t> submissions;
    for (const Case& c : cases) {
        auto player = rig.NewPlayer("player " + std::to_string(submissions.size()));
        const json ticket = rig.Ticket(*player);
        rig.Advance(60000);
        const std::int64_t seed = ticket["seed"].get<std::int64_t>() + c.seedChange;
        const ClientAnswer a =
            rig.Submit(*player, ticket, StandInReplay(seed, c.level, c.gameSeconds, c.act, c.build));
        ASSERT_EQ(a.status, 202) << a.body;
        submissions.push_back(json::parse(a.body)["submission"]);
    }
    // Unreadable bytes: nothing of a replay at all.
    auto junk = rig.NewPlayer("junk");
    const json junkTicket = rig.Ticket(*junk);
    ASSERT_EQ(rig.Submit(*junk, junkTicket, "\x01\x02 not a replay").status, 202);
    const std::int64_t junkId = rig.Rows("submissions");

    rig.VerifyAll();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const json status = rig.Status(submissions[i]);
        if (cases[i].reason.empty()) {
            EXPECT_EQ(status["state"], "verified") << status.dump();
            EXPECT_EQ(status["level"], cases[i].level);
        } else {
            EXPECT_EQ(status["state"], "rejected");
            EXPECT_NE(status.value("reason", "").find(cases[i].reason), std::string::npos) << status.dump();
        }
    }
    const json junkStatus = rig.Status(junkId);
    EXPECT_EQ(junkStatus["state"], "rejected");
    EXPECT_NE(junkStatus.value("reason", "").find("unreadable replay"), std::string::npos)
        << junkStatus.dump();

    // The board holds the two verified games, with the levels verification found, and nothing
    // of a refused one is kept but its reason.
    auto reader = rig.NewClient();
    const json board = json::parse(reader->Get("/v1/boards/all").body);
    ASSERT_EQ(board["entries"].size(), 2u) << board.dump();
    EXPECT_EQ(board["entries"][0]["level"], 101);
    EXPECT_EQ(board["entries"][0]["score"], 1010);
    EXPECT_EQ(board["entries"][1]["level"], 30);
    EXPECT_EQ(rig.Rows("bests"), 2);
    EXPECT_EQ(rig.Rows("submissions WHERE replay IS NOT NULL"), 2);

    // Achievements from the verified games only: levels 25, 50 and 100 for the first player,
    // 25 for the second, none for the claimed levels of the refused ones.
    const json first = json::parse(reader->Get("/v1/players/" + board["entries"][0]["player"].dump()).body);
    EXPECT_EQ(first["achievements"], json::array({25, 50, 100}));
    const json second = json::parse(reader->Get("/v1/players/" + board["entries"][1]["player"].dump()).body);
    EXPECT_EQ(second["achievements"], json::array({25}));
    EXPECT_EQ(rig.Rows("achievements"), 4);
}

TEST_P(OnBothDatabases, AVerifierThatDiedLeavesItsSubmissionToAnother) {
    ServerConfig config;
    config.leaseMs = 60000;
    ServerRig rig(GetParam(), config);
    ASSERT_EQ(rig.Why(), "");
    auto ada = rig.NewPlayer("Ada");
    const json ticket = rig.Ticket(*ada);
    rig.Advance(40000);
    ASSERT_EQ(rig.Submit(*ada, ticket, StandInReplay(ticket["seed"], 12, 40)).status, 202);
    // A verifier takes it and is never heard of again.
    Store& store = rig.Server().Data();
    ASSERT_TRUE(store.ClaimNext(rig.NowSeconds() * 1000, 60000));
    EXPECT_FALSE(store.ClaimNext(rig.NowSeconds() * 1000, 60000)) << "two verifiers took one submission";
    rig.Advance(60001);
    rig.VerifyAll();
    auto reader = rig.NewClient();
    EXPECT_EQ(json::parse(reader->Get("/v1/submissions/1").body)["state"], "verified");
}
