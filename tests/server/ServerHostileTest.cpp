/*
 * Sends a server requests it must turn down: broken or oversized bodies, missing, forged or reused
 * signatures, unacceptable names, tickets of other players and floods. Each test builds a rig on
 * the database given by its parameter and stops at once if the rig reports a reason for not
 * starting. Refusals are checked by status and error text, and row counts then show that nothing
 * was stored by them. Time comes from the rig, so stale requests and expired rate limits need no
 * real waiting.
 */
#include <gtest/gtest.h>

#include "ServerRig.h"
#include "server/Signing.h"

using nlohmann::json;

namespace {

/// An answer is a refusal the way every refusal is: the status, and one line of JSON whose
/// `error` says why.
void ExpectRefusal(const ClientAnswer& a, int status, const std::string& said = "") {
    EXPECT_EQ(a.status, status) << a.body;
    // Exceptions are turned off, so an answer that is not JSON becomes a discarded value and fails
    // the next check instead of throwing.
    const json body = json::parse(a.body, nullptr, false);
    ASSERT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string()) << a.body;
    // The first newline must also be the last character. For {"error":"x"} and its newline, that
    // is index 13 of 14 characters.
    EXPECT_EQ(a.body.find('\n'), a.body.size() - 1) << "one line: " << a.body;
    if (!said.empty()) {
        EXPECT_NE(body["error"].get<std::string>().find(said), std::string::npos) << a.body;
    }
}

void ExpectNothingStored(ServerRig& rig, std::int64_t players = 0) {
    EXPECT_EQ(rig.Rows("players"), players);
    EXPECT_EQ(rig.Rows("tickets"), 0);
    EXPECT_EQ(rig.Rows("submissions"), 0);
}

}  // namespace

TEST_P(OnBothDatabases, BodiesThatAreNotJsonOrOverOneMebibyteAreRefusedOnEveryPost) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    auto client = rig.NewClient();
    struct Case {
        std::string body;
        int status;
    };
    // The array is valid JSON but not an object. The padded {} would be valid too, but its
    // 1,048,578 bytes exceed the limit of 1,048,576, so size alone decides.
    const Case cases[] = {
        {"{\"name\": ", 400},
        {"not json at all", 400},
        {"[1, 2, 3]", 400},
        {"", 400},
        {std::string(1 << 20, ' ') + "{}", 413},
        {"{\"replay\": \"" + std::string((1 << 20) + 10, 'A') + "\"}", 413},
    };
    for (const char* path : {"/v1/players", "/v1/tickets", "/v1/submissions", "/v1/no-such-thing"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " with " + c.body.substr(0, 20));
            ExpectRefusal(client->Post(path, c.body, rig.NowSeconds()), c.status);
            // The unsigned request must get the same status as the signed one, and so must the
            // unknown path: the body is judged before the signature or the route.
            ExpectRefusal(client->PostUnsigned(path, c.body), c.status);
        }
    }
    ExpectNothingStored(rig);
    // The signed requests carried nonces, yet none is recorded when the body is refused.
    EXPECT_EQ(rig.Rows("nonces"), 0);
}

TEST_P(OnBothDatabases, UnsignedForgedStaleAndReplayedRequestsAreRefused) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    auto player = rig.NewPlayer("Ada");
    auto stranger = rig.NewClient();
    const std::string body = json{{"daily", false}}.dump();
    // The nonce is kept in a variable so that the same one can be sent twice: the first request
    // succeeds, and the repeat below is refused.
    const std::string nonce = RandomHex(16);
    ASSERT_EQ(player->Post("/v1/tickets", body, rig.NowSeconds(), nonce).status, 201);

    ExpectRefusal(player->PostUnsigned("/v1/tickets", body), 401, "not signed");
    ExpectRefusal(player->Post("/v1/tickets", body, rig.NowSeconds(), nonce), 401, "nonce was used");
    // The clock may differ in either direction, so 301 seconds is tried both behind and ahead of
    // the server.
    ExpectRefusal(player->Post("/v1/tickets", body, rig.NowSeconds() - 301), 401, "s from the server's");
    ExpectRefusal(player->Post("/v1/tickets", body, rig.NowSeconds() + 301), 401, "s from the server's");
    ExpectRefusal(player->Post("/v1/tickets", body, rig.NowSeconds(), "short"), 401, "malformed");
    // This signature is valid for its key. The refusal comes from the key having no player.
    ExpectRefusal(stranger->Post("/v1/tickets", body, rig.NowSeconds()), 401, "not registered");

    // Signed, then changed on the way: another body, another path, another key's signature.
    const std::int64_t tickets = rig.Rows("tickets");
    // Each row gives the path and body that are signed, while the request always sends `body` to
    // /v1/tickets. In the first row the signature covers daily true and the server receives daily
    // false.
    for (const auto& [what, path, signedBody] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"an edited body", "/v1/tickets", json{{"daily", true}}.dump()},
             {"another path", "/v1/players", body},
         }) {
        SCOPED_TRACE(what);
        const std::string time = std::to_string(rig.NowSeconds());
        // A fresh nonce and the current time leave the signature as the only reason to refuse.
        const std::string n = RandomHex(16);
        const std::string signature =
            ToHex(player->Key().Sign(SigningMessage("POST", path, signedBody, time, n)));
        ExpectRefusal(
            player->PostWithHeaders("/v1/tickets", body, player->Key().PublicHex(), time, n, signature), 401,
            "signature does not match");
    }
    const std::string time = std::to_string(rig.NowSeconds());
    const std::string n = RandomHex(16);
    const std::string strangers =
        ToHex(stranger->Key().Sign(SigningMessage("POST", "/v1/tickets", body, time, n)));
    // The request claims the registered player's key but carries a signature made with the
    // stranger's.
    ExpectRefusal(player->PostWithHeaders("/v1/tickets", body, player->Key().PublicHex(), time, n, strangers),
                  401, "signature does not match");
    EXPECT_EQ(rig.Rows("tickets"), tickets);
}

TEST_P(OnBothDatabases, DisplayNamesArePrintableShortAndUniqueIgnoringCase) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    struct Case {
        std::string name;
        int status;
    };
    // The order matters: the first Émile takes the name, and the two later spellings collide with
    // it. SQL fragments are ordinary names and must be stored as text. 24 characters pass and 25
    // do not. The name with a NUL is given its length of 8, since the literal would otherwise end
    // after "nul".
    const Case cases[] = {
        {"Émile", 201},
        {"éMILE", 409},
        {"ÉMILE", 409},
        {"'; DROP TABLE players;--", 201},
        {"x' OR '1'='1", 201},
        {"漢字のなまえ", 201},
        {std::string(24, 'z'), 201},
        {std::string(25, 'y'), 400},
        {"", 400},
        {"tab\there", 400},
        {"line\nbreak", 400},
        {std::string("nul\0byte", 8), 400},
        {"\u202Eevil", 400},
        {"a\u2066b", 400},
        {"\xff\xfe", 400},
        {"\xc0\xaf", 400},
        {" leading", 400},
        {"trailing ", 400},
    };
    std::int64_t registered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = rig.NewClient();
        // Bytes that are not UTF-8 cannot be held in JSON: the body is written by hand.
        const bool utf8 = json::accept("\"" + c.name + "\"");
        const std::string sent =
            utf8 ? json{{"public_key", client->Key().PublicHex()}, {"name", c.name}}.dump()
                 : "{\"public_key\": \"" + client->Key().PublicHex() + "\", \"name\": \"" + c.name + "\"}";
        const ClientAnswer a = client->Post("/v1/players", sent, rig.NowSeconds());
        if (c.status == 201) {
            EXPECT_EQ(a.status, 201) << a.body;
            ++registered;
            const json body = json::parse(a.body);
            EXPECT_EQ(body["name"], c.name);
        } else {
            ExpectRefusal(a, c.status);
        }
    }
    // Five rows of the table expect 201, so five players are stored at this point.
    EXPECT_EQ(rig.Rows("players"), registered);

    // A key registers once; a request for another key than the signer's is refused.
    auto twice = rig.NewPlayer("Twice");
    ExpectRefusal(
        rig.Post(*twice, "/v1/players", json{{"public_key", twice->Key().PublicHex()}, {"name", "Again"}}),
        409);
    auto other = rig.NewClient();
    ExpectRefusal(
        rig.Post(*twice, "/v1/players", json{{"public_key", other->Key().PublicHex()}, {"name", "Other"}}),
        400);
    // Only "Twice" itself was added: neither the second name for its key nor the registration on
    // behalf of another key left a row.
    EXPECT_EQ(rig.Rows("players"), registered + 1);
}

TEST_P(OnBothDatabases, ASubmissionNeedsItsOwnPlayersUnusedTicket) {
    ServerRig rig(GetParam());
    ASSERT_EQ(rig.Why(), "");
    auto ada = rig.NewPlayer("Ada");
    auto bob = rig.NewPlayer("Bob");
    const json ticket = rig.Ticket(*ada);
    const std::string replay = StandInReplay(ticket["seed"], 3, 30);
    // The rig's clock counts in milliseconds, so 30 s pass between the ticket and its submission.
    rig.Advance(30000);

    ExpectRefusal(rig.Submit(*ada, json{{"ticket", "no-such-ticket"}}, replay), 404, "no such ticket");
    ExpectRefusal(rig.Submit(*bob, ticket, replay), 403, "another player's");
    ExpectRefusal(
        rig.Post(*ada, "/v1/submissions", json{{"ticket", ticket["ticket"]}, {"replay", "%%% not base64"}}),
        400, "not base64");
    ExpectRefusal(rig.Post(*ada, "/v1/submissions", json{{"ticket", ticket["ticket"]}}), 400);
    // A ticket of the wrong JSON type must be answered as a bad request, like a missing field.
    ExpectRefusal(rig.Post(*ada, "/v1/submissions", json{{"ticket", 7}, {"replay", ToBase64(replay)}}), 400);
    EXPECT_EQ(rig.Rows("submissions"), 0);

    // The refused attempts above must not use up the ticket: its owner can still submit with it
    // once, and only the second try conflicts.
    ASSERT_EQ(rig.Submit(*ada, ticket, replay).status, 202);
    ExpectRefusal(rig.Submit(*ada, ticket, replay), 409, "submission already");
    EXPECT_EQ(rig.Rows("submissions"), 1);
}

TEST_P(OnBothDatabases, FloodsFromOneKeyOrOneAddressAreToldWhenToRetry) {
    ServerConfig tight;
    // The limits are set low so that a short loop reaches them. The key's is the smaller, so the
    // loop on tickets meets it before the address limit.
    tight.ratePerKey = 5;
    tight.ratePerAddress = 30;
    ServerRig rig(GetParam(), tight);
    ASSERT_EQ(rig.Why(), "");
    auto ada = rig.NewPlayer("Ada");  // one request of the key's five
    int accepted = 1;
    ClientAnswer last;
    for (int i = 0; i < 10; ++i) {
        last = rig.Post(*ada, "/v1/tickets", json::object());
        if (last.status == 201) {
            ++accepted;
        }
    }
    // Registration used one of the five requests, so the first four posts succeed and the other
    // six are refused. That is why only four tickets exist below.
    EXPECT_EQ(accepted, 5);
    ExpectRefusal(last, 429, "retry in");
    // std::stoi throws on an empty text, so a missing retry time fails the test as well.
    EXPECT_GE(std::stoi(last.retryAfter), 1);
    EXPECT_EQ(rig.Rows("tickets"), 4);

    // A minute later the key may ask again.
    rig.Advance(60000);
    EXPECT_EQ(rig.Post(*ada, "/v1/tickets", json::object()).status, 201);

    // The address: reads too, the health check aside.
    auto reader = rig.NewClient();
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        refused += reader->Get("/v1/boards/all").status == 429;
    }
    // 40 reads exceed the 30 allowed. Asking for at least one refusal keeps the test independent
    // of how many earlier requests still count for the address.
    EXPECT_GT(refused, 0);
    // The address has just run over its limit, yet the health check must still answer.
    EXPECT_EQ(reader->Get("/v1/health").status, 200);
}

// Every test above runs once per database. The last argument puts the database's name in the test
// name, where GoogleTest would otherwise show an index.
INSTANTIATE_TEST_SUITE_P(Server, OnBothDatabases,
                         ::testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgres),
                         [](const auto& param) { return DatabaseName(param.param); });
