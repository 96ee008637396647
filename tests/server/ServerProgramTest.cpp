#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>

#include "../app/ChildProcess.h"
#include "ServerRig.h"
#include "server/ConnectionPool.h"
#include "server/Signing.h"
#include "server/Store.h"
#include "server/VerifierPool.h"

using nlohmann::json;

namespace {

/// A folder for one test, removed with it.
struct Folder {
    Folder() {
        std::string pattern = "/tmp/corvella-server-program.XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

/// Starts the server program on a free loopback port; the port it says it serves on.
int StartServer(ChildProcess& server) {
    if (!server.ReadUntil("corvella-server: serving")) {
        ADD_FAILURE() << "the server did not start: " << server.Errors();
        return 0;
    }
    std::smatch m;
    const std::string out = server.Output();
    if (!std::regex_search(out, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)"))) {
        ADD_FAILURE() << out;
        return 0;
    }
    return std::stoi(m[1]);
}

}  // namespace

TEST(ServerProgram, HelpListsEveryOption) {
    ChildProcess help(CORVELLA_SERVER_BINARY, {"--help"}, {});
    EXPECT_EQ(help.Wait(), 0);
    for (const char* option : {"--data-dir", "--listen", "--database", "--game", "--verifiers",
                               "--verifier-only", "--verify-cpu-s", "--verify-memory-mb", "--rate-per-key",
                               "--rate-per-address", "--http-threads", "--help"}) {
        EXPECT_NE(help.Output().find(std::string("  ") + option + " "), std::string::npos) << option;
    }
    // Every option it reads is one --help names: a wrong one says so in one line.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"--data-dir", "/tmp/x", "--bogus"}, "unknown option '--bogus'"},
        {{"--listen", "nowhere"}, "--listen takes ADDR:PORT"},
        {{"--data-dir", "/tmp/x", "--database", "mysql://x"}, "postgresql://"},
        {{"--data-dir", "/tmp/x", "--verifiers", "-3"}, "--verifiers takes a whole number"},
        {{}, "--data-dir DIR is required"},
    };
    for (const Case& c : cases) {
        ChildProcess wrong(CORVELLA_SERVER_BINARY, c.args, {});
        EXPECT_EQ(wrong.Wait(), 2);
        EXPECT_NE(wrong.Errors().find(c.said), std::string::npos) << wrong.Errors();
        EXPECT_EQ(std::count(wrong.Errors().begin(), wrong.Errors().end(), '\n'), 1) << wrong.Errors();
    }
}

TEST(ServerProgram, EverySubmissionAcknowledgedBeforeAKillIsVerifiedAfterIt) {
    StartSodium();
    Folder folder;
    const std::string game = folder.path + "/corvella-a";
    std::filesystem::create_symlink(StandInGame(), game);
    const std::vector<std::string> args = {"--data-dir", folder.path, "--listen",    "127.0.0.1:0",
                                           "--game",     game,        "--verifiers", "0"};
    std::vector<std::int64_t> acknowledged;
    {
        ChildProcess server(CORVELLA_SERVER_BINARY, args, {});
        const int port = StartServer(server);
        ASSERT_GT(port, 0);
        LeaderboardClient client("127.0.0.1", port, PlayerKey::Generate());
        EXPECT_EQ(client.Get("/v1/health").body, "{\"ok\":true}\n");
        const std::int64_t now = time(nullptr);
        ASSERT_EQ(client
                      .Post("/v1/players",
                            json{{"public_key", client.Key().PublicHex()}, {"name", "Ada"}}.dump(), now)
                      .status,
                  201);
        for (int i = 0; i < 5; ++i) {
            const ClientAnswer t = client.Post("/v1/tickets", "{}", now);
            ASSERT_EQ(t.status, 201) << t.body;
            const json ticket = json::parse(t.body);
            const std::string body = json{{"ticket", ticket["ticket"]},
                                          {"replay", ToBase64(StandInReplay(ticket["seed"], 10 + i, 1))}}
                                         .dump();
            const ClientAnswer s = client.Post("/v1/submissions", body, now);
            ASSERT_EQ(s.status, 202) << s.body;
            acknowledged.push_back(json::parse(s.body)["submission"]);
        }
        server.Signal(SIGKILL);
        EXPECT_EQ(server.Wait(), 128 + SIGKILL);
    }
    // After the restart every acknowledged submission waits in the queue...
    {
        ChildProcess server(CORVELLA_SERVER_BINARY, args, {});
        const int port = StartServer(server);
        ASSERT_GT(port, 0);
        LeaderboardClient client("127.0.0.1", port, PlayerKey::Generate());
        for (std::int64_t id : acknowledged) {
            EXPECT_EQ(json::parse(client.Get("/v1/submissions/" + std::to_string(id)).body)["state"],
                      "queued");
        }
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    // ...and a verifier on the same database puts each on the board.
    ConnectionPool pool("sqlite:" + folder.path + "/corvella.db", 2);
    Store store(pool);
    std::string why;
    auto verifier = GameVerifier::Start({game}, folder.path, ProcessBounds{}, why);
    ASSERT_TRUE(verifier) << why;
    VerifierPool verifiers(store, *verifier, WallClock(), 60000);
    int verified = 0;
    while (verifiers.VerifyNext()) {
        ++verified;
    }
    EXPECT_EQ(verified, 5);
    const auto board = store.Board(kAllTimeBoard, std::nullopt, 10);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].level, 14);
    for (std::int64_t id : acknowledged) {
        EXPECT_EQ(store.Submission(id)->state, "verified");
    }
}
