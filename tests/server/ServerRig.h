#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "PostgresRig.h"
#include "server/GameVerifier.h"
#include "server/LeaderboardClient.h"
#include "server/LeaderboardServer.h"

enum class DatabaseKind { Sqlite, Postgres };
std::string DatabaseName(DatabaseKind kind);

/// A leaderboard instance in the test's process on a loopback port, over a real SQLite file or
/// a PostgreSQL of its own, verifying through the stand-in game (builds `standin+corvella-a`
/// and `standin+corvella-b`). Its clock is the rig's: tests move it by hand, and verification
/// runs when a test asks for it, on the test's thread.
class ServerRig {
public:
    /// `games`: the builds it verifies with; none: the two stand-ins.
    explicit ServerRig(DatabaseKind kind, ServerConfig tweaks = {}, std::vector<std::string> games = {});
    ~ServerRig();

    /// Why the rig could not start, or empty.
    const std::string& Why() const { return why; }

    std::unique_ptr<LeaderboardClient> NewClient();
    /// Registers a new player with a key of its own.
    std::unique_ptr<LeaderboardClient> NewPlayer(const std::string& name);
    std::int64_t NowSeconds() const { return nowMs / 1000; }
    void Advance(std::int64_t ms) { nowMs += ms; }
    ClientAnswer Post(LeaderboardClient& client, const std::string& path, const nlohmann::json& body);
    /// A ticket's JSON, or null when refused.
    nlohmann::json Ticket(LeaderboardClient& client, bool daily = false);
    /// Submits after `realMs` of the rig's time since the ticket; the answer.
    ClientAnswer Submit(LeaderboardClient& client, const nlohmann::json& ticket, const std::string& replay);
    /// Verifies every queued submission.
    void VerifyAll();
    nlohmann::json Status(std::int64_t submission);
    /// Rows of a table, read straight from the database.
    std::int64_t Rows(const std::string& table);

    LeaderboardServer& Server() { return *server; }
    const std::string& Secret() const { return config.secret; }
    const std::string& Folder() const { return folder; }

private:
    std::string why;
    std::string folder;
    std::unique_ptr<PostgresRig> postgres;
    ServerConfig config;
    std::optional<GameVerifier> verifier;
    std::atomic<std::int64_t> nowMs;
    std::unique_ptr<LeaderboardServer> server;
    std::unique_ptr<ConnectionPool> direct;
    std::thread serving;
    int port = 0;
};

/// A stand-in replay (tests/server/standin/StandInGame.cpp).
std::string StandInReplay(std::int64_t seed, int level, double gameSeconds, const std::string& act = "ok",
                          const std::string& build = "");
std::string StandInGame();

/// The rig's parameter: the same tests on both databases.
class OnBothDatabases : public ::testing::TestWithParam<DatabaseKind> {};
