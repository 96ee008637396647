#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/ConnectionPool.h"
#include "server/RateLimiter.h"
#include "server/ReplayVerifier.h"
#include "server/Store.h"
#include "server/VerifierPool.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

struct ServerConfig {
    std::string database;  ///< sqlite:PATH or postgresql://...
    std::string secret;    ///< the daily challenge's secret; never served or logged
    int verifiers = 1;     ///< verifier threads of this instance
    int httpThreads = 64;
    int ratePerKey = 120;  ///< a minute; 0: none
    int ratePerAddress = 1200;
    std::int64_t leaseMs =
        120000;  ///< a claimed submission whose verifier says nothing this long is taken again
    std::int64_t clockSkewMs = 300000;  ///< how far a signed request's time may be from ours
};

/// One instance of the leaderboard: the HTTP API over the store, and verifiers over the queue.
/// It keeps nothing of its own beyond rate counters, so any number stand behind one balancer.
class LeaderboardServer {
public:
    LeaderboardServer(ServerConfig config, ReplayVerifier& verifier, ServerClock clock);
    ~LeaderboardServer();

    /// Opens the database and brings its schema up to date; throws SqlError.
    void Open();
    /// Binds to `host`:`port` (0: any free port); the port, or nothing.
    std::optional<int> Bind(const std::string& host, int port);
    /// Serves until Stop(); verifiers run meanwhile.
    void Serve();
    void StartVerifiers();
    void Stop();

    Store& Data() { return *store; }
    VerifierPool& Verifiers() { return *verifiers; }

private:
    struct Signed;
    void Routes();
    std::optional<Signed> Authenticate(const httplib::Request& req, httplib::Response& res, bool registering);
    bool Limited(const std::string& subject, RateLimiter& limiter, httplib::Response& res);
    void Register(const httplib::Request& req, httplib::Response& res);
    void IssueTicket(const httplib::Request& req, httplib::Response& res);
    void Submit(const httplib::Request& req, httplib::Response& res);
    void BoardPage(const httplib::Request& req, httplib::Response& res, const std::string& board);
    void BoardAround(const httplib::Request& req, httplib::Response& res, const std::string& board);
    void PlayerStanding(const httplib::Request& req, httplib::Response& res);
    std::string Today() const;

    ServerConfig config;
    ReplayVerifier& verifier;
    ServerClock clock;
    std::unique_ptr<ConnectionPool> pool;
    std::unique_ptr<Store> store;
    std::unique_ptr<VerifierPool> verifiers;
    std::unique_ptr<httplib::Server> http;
    RateLimiter perKey;
    RateLimiter perAddress;
};

/// The UTC day of a time, as "2027-01-04".
std::string UtcDay(std::int64_t ms);
