#include "ServerRig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "server/Signing.h"

using nlohmann::json;

std::string DatabaseName(DatabaseKind kind) {
    return kind == DatabaseKind::Sqlite ? "SQLite" : "PostgreSQL";
}

std::string StandInGame() {
    return CORVELLA_STANDIN_GAME;
}

std::string StandInReplay(std::int64_t seed, int level, double gameSeconds, const std::string& act,
                          const std::string& build) {
    return "standin-replay\nseed=" + std::to_string(seed) + " level=" + std::to_string(level) +
           " game_s=" + std::to_string(gameSeconds) +
           " frames=" + std::to_string(static_cast<int>(gameSeconds * 60)) + " act=" + act +
           (build.empty() ? "" : " build=" + build) + "\n";
}

ServerRig::ServerRig(DatabaseKind kind, ServerConfig tweaks, std::vector<std::string> games)
    : config(std::move(tweaks)) {
    StartSodium();
    using namespace std::chrono;
    nowMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvella-server-test.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a folder";
        return;
    }
    folder = pattern;
    if (kind == DatabaseKind::Postgres) {
        postgres = std::make_unique<PostgresRig>();
        if (!postgres->Running()) {
            why = postgres->Why();
            return;
        }
        config.database = postgres->Url();
    } else {
        config.database = "sqlite:" + folder + "/corvella.db";
    }
    if (config.secret.empty()) {
        config.secret = "the secret of this test's daily challenge";
    }
    config.httpThreads = 8;
    config.verifiers = 1;
    std::error_code error;
    std::filesystem::create_directories(folder + "/work");
    for (const char* name : {"corvella-a", "corvella-b"}) {
        std::filesystem::create_symlink(StandInGame(), folder + "/" + name, error);
    }
    ProcessBounds bounds;
    // The stand-in spins or eats memory at once; the game's sanitizer build needs room.
    bounds.cpuSeconds = games.empty() ? 1 : 30;
    bounds.memoryBytes = (games.empty() ? 384LL : 2048LL) << 20;
    // The stand-in's games take a fraction of a second; on a crowded machine the spinning one,
    // run at a lower priority, meets this bound before its CPU bound.
    bounds.wallSeconds = games.empty() ? 6 : 20;
    if (games.empty()) {
        games = {folder + "/corvella-a", folder + "/corvella-b"};
    }
    verifier = GameVerifier::Start(games, folder + "/work", bounds, why);
    if (!verifier) {
        return;
    }
    server = std::make_unique<LeaderboardServer>(config, *verifier, [this] { return nowMs.load(); });
    server->Open();
    const auto bound = server->Bind("127.0.0.1", 0);
    if (!bound) {
        why = "cannot bind a loopback port";
        return;
    }
    port = *bound;
    serving = std::thread([this] { server->Serve(); });
    direct = std::make_unique<ConnectionPool>(config.database, 1);
}

ServerRig::~ServerRig() {
    if (server) {
        server->Stop();
    }
    if (serving.joinable()) {
        serving.join();
    }
    direct.reset();
    server.reset();
    postgres.reset();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

std::unique_ptr<LeaderboardClient> ServerRig::NewClient() {
    return std::make_unique<LeaderboardClient>("127.0.0.1", port, PlayerKey::Generate());
}

std::unique_ptr<LeaderboardClient> ServerRig::NewPlayer(const std::string& name) {
    auto client = NewClient();
    const ClientAnswer a =
        Post(*client, "/v1/players", json{{"public_key", client->Key().PublicHex()}, {"name", name}});
    EXPECT_EQ(a.status, 201) << a.body;
    return client;
}

ClientAnswer ServerRig::Post(LeaderboardClient& client, const std::string& path, const json& body) {
    return client.Post(path, body.dump(), NowSeconds());
}

json ServerRig::Ticket(LeaderboardClient& client, bool daily) {
    const ClientAnswer a = Post(client, "/v1/tickets", json{{"daily", daily}});
    EXPECT_EQ(a.status, 201) << a.body;
    return a.status == 201 ? json::parse(a.body) : json();
}

ClientAnswer ServerRig::Submit(LeaderboardClient& client, const json& ticket, const std::string& replay) {
    return Post(client, "/v1/submissions",
                json{{"ticket", ticket.value("ticket", "")}, {"replay", ToBase64(replay)}});
}

void ServerRig::VerifyAll() {
    while (server->Verifiers().VerifyNext()) {
    }
}

json ServerRig::Status(std::int64_t submission) {
    auto client = NewClient();
    const ClientAnswer a = client->Get("/v1/submissions/" + std::to_string(submission));
    EXPECT_EQ(a.status, 200) << a.body;
    return a.status == 200 ? json::parse(a.body) : json();
}

std::int64_t ServerRig::Rows(const std::string& table) {
    // The table's name is one of the test's own, never outside input.
    return direct->With(
        [&](SqlConnection& db) { return db.Query("SELECT COUNT(*) FROM " + table).at(0).Int(0); });
}
