#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/ConnectionPool.h"

/// The board of every game ever, and the name of a day's board.
inline constexpr const char* kAllTimeBoard = "all";
std::string DailyBoard(const std::string& day);

/// The achievement levels, granted from verified games only.
inline constexpr int kAchievementLevels[] = {25, 50, 100, 125, 150};

struct Player {
    std::int64_t id = 0;
    std::string name;
    std::string publicKeyHex;
};

struct Ticket {
    std::string id;
    std::int64_t playerId = 0;
    std::int64_t seed = 0;
    std::string day;  ///< empty unless the ticket is for that day's challenge
    std::int64_t issuedMs = 0;
};

/// A submission taken from the queue by a verifier.
struct ClaimedSubmission {
    std::int64_t id = 0;
    std::string replay;
    std::int64_t receivedMs = 0;
    Ticket ticket;
};

/// What verification established about a game; the only source of its level.
struct VerifiedGame {
    std::string build;
    int level = 0;
    std::int64_t score = 0;
    std::int64_t gameMs = 0;
    std::int64_t frames = 0;
    std::int64_t verifyCpuMs = 0;
};

struct SubmissionStatus {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string state;  ///< queued, verifying, verified or rejected
    std::string reason;
    int level = 0;
    std::int64_t score = 0;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::int64_t playerId = 0;
    std::string name;
    std::int64_t score = 0;
    int level = 0;
    std::int64_t gameId = 0;
    std::int64_t atMs = 0;
};

/// Where a page of a board goes on from: the last entry's order (score, time, player).
struct BoardCursor {
    std::int64_t score = 0;
    std::int64_t atMs = 0;
    std::int64_t playerId = 0;
};

struct PlayerStanding {
    Player player;
    std::optional<BoardEntry> best;
    std::vector<int> achievements;
};

struct StoredGame {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string name;
    std::string build;
    int level = 0;
    std::int64_t score = 0;
    std::int64_t gameMs = 0;
    std::int64_t frames = 0;
    std::string day;
    std::int64_t atMs = 0;
};

/// Everything the server keeps, as operations on the database; the same for SQLite and
/// PostgreSQL. Each operation is one transaction, so a kill at any moment leaves either all of
/// it or none.
class Store {
public:
    explicit Store(ConnectionPool& pool) : pool(pool) {}

    /// Nothing when the key or the name (ignoring case) is taken; `why` says which.
    std::optional<Player> RegisterPlayer(const std::string& publicKeyHex, const std::string& name,
                                         const std::string& nameKey, std::int64_t nowMs, std::string& why);
    std::optional<Player> PlayerByKey(const std::string& publicKeyHex);
    /// Notes a request's nonce; false when the key used it before.
    bool UseNonce(const std::string& publicKeyHex, const std::string& nonce, std::int64_t nowMs);
    void ForgetNoncesBefore(std::int64_t ms);

    Ticket IssueTicket(std::int64_t playerId, std::int64_t seed, const std::string& day, std::int64_t nowMs);
    std::optional<Ticket> TicketById(const std::string& id);
    /// Queues a replay for its ticket; nothing when the ticket already has a submission.
    std::optional<std::int64_t> AddSubmission(const Ticket& ticket, const std::string& replay,
                                              std::int64_t nowMs);

    /// Takes the oldest queued submission, or one whose verifier has held it past `leaseMs`
    /// (it died); concurrent verifiers never take the same one.
    std::optional<ClaimedSubmission> ClaimNext(std::int64_t nowMs, std::int64_t leaseMs);
    /// Records a refusal: the reason stays for the player to read, the replay is dropped.
    void Reject(std::int64_t submissionId, const std::string& reason, std::int64_t nowMs);
    /// Records a verified game: its boards, the player's bests and achievements.
    void Accept(const ClaimedSubmission& submission, const VerifiedGame& game, std::int64_t nowMs);
    std::optional<SubmissionStatus> Submission(std::int64_t id);

    /// A page of a board in its order, after `cursor` when given.
    std::vector<BoardEntry> Board(const std::string& board, const std::optional<BoardCursor>& cursor,
                                  int limit);
    /// Up to `each` entries on either side of the player, the player among them; empty when
    /// the player is not on the board.
    std::vector<BoardEntry> Around(const std::string& board, std::int64_t playerId, int each);
    std::optional<PlayerStanding> Standing(std::int64_t playerId, const std::string& board);
    std::optional<StoredGame> Game(std::int64_t id);
    std::optional<std::string> Replay(std::int64_t gameId);

    /// Bulk insertion of verified games for the benchmark's stored scores: `count` players
    /// with one game each, scores spread over the levels.
    void AddSyntheticScores(std::int64_t count, std::int64_t nowMs);

private:
    std::int64_t RankOf(SqlConnection& db, const std::string& board, std::int64_t score);
    void Rank(SqlConnection& db, const std::string& board, std::vector<BoardEntry>& entries);
    void RaiseBest(SqlConnection& db, const std::string& board, std::int64_t playerId, std::int64_t gameId,
                   const VerifiedGame& game, std::int64_t nowMs);

    ConnectionPool& pool;
};
