/*
 * Keeps players, nonces, tickets, submissions and score boards in SQL, on connections lent by the
 * pool. A game starts with IssueTicket, enters as 'queued' through AddSubmission, becomes
 * 'verifying' in ClaimNext and ends in Accept or Reject. Accept also raises the player's bests and
 * achievements. The bests table holds one row per board and player, while board_counts holds the
 * number of players per score; ranks are computed from the counts, so a change to one table must
 * be matched in the other.
 */
#include "server/Store.h"

#include <algorithm>
#include <map>

#include "server/Signing.h"

namespace {

using Params = std::vector<SqlValue>;

// Widens an int to the integer type that SqlValue holds.
std::int64_t I(std::int64_t v) {
    return v;
}

// EntryFrom reads these columns by position, so the two must change together. The trailing space
// lets callers append their WHERE clause directly.
constexpr const char* kEntryColumns =
    "SELECT b.player_id, p.name, b.score, b.level, b.game_id, b.at_ms FROM bests b JOIN players p ON p.id = "
    "b.player_id ";

// Leaves the rank unset, since it is not a stored column; Rank or RankOf supplies it afterwards.
BoardEntry EntryFrom(const SqlRow& row) {
    BoardEntry e;
    e.playerId = row.Int(0);
    e.name = row.Text(1);
    e.score = row.Int(2);
    e.level = static_cast<int>(row.Int(3));
    e.gameId = row.Int(4);
    e.atMs = row.Int(5);
    return e;
}

std::vector<BoardEntry> EntriesFrom(const std::vector<SqlRow>& rows) {
    std::vector<BoardEntry> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) {
        out.push_back(EntryFrom(row));
    }
    return out;
}

}  // namespace

// Daily boards share the tables of the all-time board and differ only in this name, for example
// "day:2027-01-04".
std::string DailyBoard(const std::string& day) {
    return "day:" + day;
}

std::optional<Player> Store::RegisterPlayer(const std::string& publicKeyHex, const std::string& name,
                                            const std::string& nameKey, std::int64_t nowMs,
                                            std::string& why) {
    return pool.With([&](SqlConnection& db) -> std::optional<Player> {
        // The early returns below leave the transaction uncommitted, so its destructor rolls it
        // back.
        WriteTransaction tx(db);
        // The two lookups exist to give a precise reason. They cannot rule out a registration made
        // elsewhere in the meantime, so the insert must still handle a conflict.
        if (!db.Query("SELECT id FROM players WHERE public_key = ?", {publicKeyHex}).empty()) {
            why = "this key is registered already";
            return std::nullopt;
        }
        // Names are compared by nameKey, while `name` is stored as given and shown on the boards.
        if (!db.Query("SELECT id FROM players WHERE name_key = ?", {nameKey}).empty()) {
            why = "the name is taken";
            return std::nullopt;
        }
        std::vector<SqlRow> rows;
        try {
            rows = db.Query(
                "INSERT INTO players (public_key, name, name_key, created_ms) VALUES (?, ?, ?, ?) RETURNING "
                "id",
                {publicKeyHex, name, nameKey, nowMs});
        } catch (const SqlConflict&) {
            // Another instance registered the same key or name a moment ago.
            why = "the name is taken";
            return std::nullopt;
        }
        tx.Commit();
        return Player{rows.at(0).Int(0), name, publicKeyHex};
    });
}

std::optional<Player> Store::PlayerByKey(const std::string& publicKeyHex) {
    return pool.With([&](SqlConnection& db) -> std::optional<Player> {
        const auto rows = db.Query("SELECT id, name FROM players WHERE public_key = ?", {publicKeyHex});
        if (rows.empty()) {
            return std::nullopt;
        }
        return Player{rows[0].Int(0), rows[0].Text(1), publicKeyHex};
    });
}

// The insert is itself the test: with no lookup before it, two requests carrying the same nonce
// cannot both find it free. Only SqlConflict means "used"; the handler does not turn other
// database errors into false.
bool Store::UseNonce(const std::string& publicKeyHex, const std::string& nonce, std::int64_t nowMs) {
    try {
        pool.With([&](SqlConnection& db) {
            db.Query("INSERT INTO nonces (public_key, nonce, at_ms) VALUES (?, ?, ?)",
                     {publicKeyHex, nonce, nowMs});
        });
    } catch (const SqlConflict&) {
        return false;
    }
    return true;
}

// A forgotten nonce would be accepted by UseNonce again, so `ms` must lie before the oldest
// request time the caller still honours. A nonce stamped exactly `ms` is kept.
void Store::ForgetNoncesBefore(std::int64_t ms) {
    pool.With([&](SqlConnection& db) { db.Query("DELETE FROM nonces WHERE at_ms < ?", {ms}); });
}

Ticket Store::IssueTicket(std::int64_t playerId, std::int64_t seed, const std::string& day,
                          std::int64_t nowMs) {
    // Sixteen random bytes make an id of 32 hex digits.
    Ticket t{RandomHex(16), playerId, seed, day, nowMs};
    pool.With([&](SqlConnection& db) {
        // A ticket without a day is stored with NULL, and the readers turn NULL back into an empty
        // string. Accept relies on that to tell daily games from others.
        db.Query("INSERT INTO tickets (id, player_id, seed, day, issued_ms) VALUES (?, ?, ?, ?, ?)",
                 {t.id, playerId, seed, day.empty() ? SqlValue{} : SqlValue{day}, nowMs});
    });
    return t;
}

std::optional<Ticket> Store::TicketById(const std::string& id) {
    return pool.With([&](SqlConnection& db) -> std::optional<Ticket> {
        const auto rows =
            db.Query("SELECT id, player_id, seed, day, issued_ms FROM tickets WHERE id = ?", {id});
        if (rows.empty()) {
            return std::nullopt;
        }
        const SqlRow& r = rows[0];
        return Ticket{r.Text(0), r.Int(1), r.Int(2), r.IsNull(3) ? std::string() : r.Text(3), r.Int(4)};
    });
}

// Returns the new submission's id, or nothing when the insert breaks a unique constraint. The
// player is taken from the ticket, not from a separate argument.
std::optional<std::int64_t> Store::AddSubmission(const Ticket& ticket, const std::string& replay,
                                                 std::int64_t nowMs) {
    try {
        return pool.With([&](SqlConnection& db) {
            const auto rows = db.Query(
                "INSERT INTO submissions (ticket_id, player_id, received_ms, replay, state) "
                "VALUES (?, ?, ?, ?, 'queued') RETURNING id",
                {ticket.id, ticket.playerId, nowMs, SqlBlob{replay}});
            return std::optional<std::int64_t>(rows.at(0).Int(0));
        });
    } catch (const SqlConflict&) {
        return std::nullopt;
    }
}

std::optional<ClaimedSubmission> Store::ClaimNext(std::int64_t nowMs, std::int64_t leaseMs) {
    return pool.With([&](SqlConnection& db) -> std::optional<ClaimedSubmission> {
        // PostgreSQL: verifiers on many machines each skip the rows another holds. SQLite has one
        // writer at a time, which is the same guarantee.
        const std::string lock = db.Dialect() == SqlDialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
        // Picks the lowest id that is queued or whose claim has expired, and claims it in the same
        // statement. With nowMs 100000 and leaseMs 30000, a row claimed before 70000 counts as
        // abandoned and is handed out again. A lease shorter than a normal verification would
        // therefore have games verified twice.
        const std::string sql =
            "UPDATE submissions SET state = 'verifying', claimed_ms = ? WHERE id = ("
            "SELECT id FROM submissions WHERE state = 'queued' OR (state = 'verifying' AND "
            "claimed_ms < ?) ORDER BY id LIMIT 1" +
            lock + ") RETURNING id, replay, received_ms, ticket_id";
        const auto rows = db.Query(sql, {nowMs, nowMs - leaseMs});
        if (rows.empty()) {
            return std::nullopt;
        }
        ClaimedSubmission c;
        c.id = rows[0].Int(0);
        c.replay = rows[0].Text(1);
        c.receivedMs = rows[0].Int(2);
        // The claim is not wrapped in a transaction with this lookup. If the lookup throws, the
        // submission stays 'verifying' and can be claimed again once its lease has run out.
        const auto t = db.Query("SELECT id, player_id, seed, day, issued_ms FROM tickets WHERE id = ?",
                                {rows[0].Text(3)});
        const SqlRow& r = t.at(0);
        c.ticket = Ticket{r.Text(0), r.Int(1), r.Int(2), r.IsNull(3) ? std::string() : r.Text(3), r.Int(4)};
        return c;
    });
}

// The state condition makes a late call harmless: a submission that is already finished matches no
// row and keeps its result. Rejection also drops the stored replay, while Accept keeps it for
// Replay to return.
void Store::Reject(std::int64_t submissionId, const std::string& reason, std::int64_t nowMs) {
    pool.With([&](SqlConnection& db) {
        db.Query(
            "UPDATE submissions SET state = 'rejected', reason = ?, replay = NULL, finished_ms = ? "
            "WHERE id = ? AND state = 'verifying'",
            {reason, nowMs, submissionId});
    });
}

void Store::Accept(const ClaimedSubmission& submission, const VerifiedGame& game, std::int64_t nowMs) {
    pool.With([&](SqlConnection& db) {
        // The verdict, both boards and the achievements are committed together, so a failure
        // part-way leaves the submission 'verifying' with no score counted.
        WriteTransaction tx(db);
        const std::int64_t playerId = submission.ticket.playerId;
        // SQLite needs no row lock here, because BeginWrite already admits a single writer.
        if (db.Dialect() == SqlDialect::Postgres) {
            // One player's games are recorded one at a time, so two bests never race.
            db.Query("SELECT id FROM players WHERE id = ? FOR UPDATE", {playerId});
        }
        // RETURNING reveals whether the row was still 'verifying'. This must come before the
        // boards are touched, or a game finished twice could be counted twice.
        const auto done = db.Query(
            "UPDATE submissions SET state = 'verified', finished_ms = ?, build = ?, level = ?, "
            "score = ?, game_ms = ?, frames = ?, verify_cpu_ms = ? WHERE id = ? AND state = 'verifying' "
            "RETURNING id",
            {nowMs, game.build, I(game.level), game.score, game.gameMs, game.frames, game.verifyCpuMs,
             submission.id});
        if (done.empty()) {
            return;  // another verifier took it over after a long stall and finished it first
        }
        RaiseBest(db, kAllTimeBoard, playerId, submission.id, game, nowMs);
        if (!submission.ticket.day.empty()) {
            RaiseBest(db, DailyBoard(submission.ticket.day), playerId, submission.id, game, nowMs);
        }
        // One game earns each listed level up to the one it reached. DO NOTHING keeps the game and
        // time that first earned a level.
        for (int level : kAchievementLevels) {
            if (game.level >= level) {
                db.Query(
                    "INSERT INTO achievements (player_id, level, game_id, at_ms) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (player_id, level) DO NOTHING",
                    {playerId, I(level), submission.id, nowMs});
            }
        }
        tx.Commit();
    });
}

// Must run inside the caller's transaction, since it reads the old best and then changes bests and
// board_counts as a pair. If a best rises from 300 to 450, the count for 300 drops by one and the
// count for 450 grows by one.
void Store::RaiseBest(SqlConnection& db, const std::string& board, std::int64_t playerId, std::int64_t gameId,
                      const VerifiedGame& game, std::int64_t nowMs) {
    const auto old = db.Query("SELECT score FROM bests WHERE board = ? AND player_id = ?", {board, playerId});
    // Creates the row for a score with a count of 1, or adds 1 to the one that exists.
    const std::string countUp =
        "INSERT INTO board_counts (board, score, n) VALUES (?, ?, 1) "
        "ON CONFLICT (board, score) DO UPDATE SET n = board_counts.n + 1";
    if (old.empty()) {
        // The negated score lets a single ascending order put high scores first and, among equal
        // scores, earlier times first.
        db.Query(
            "INSERT INTO bests (board, player_id, neg_score, at_ms, score, level, game_id) VALUES (?, ?, ?, "
            "?, ?, ?, ?)",
            {board, playerId, -game.score, nowMs, game.score, I(game.level), gameId});
        db.Query(countUp, {board, game.score});
        return;
    }
    const std::int64_t before = old[0].Int(0);
    // An equal score changes nothing, so the player keeps the earlier time and with it the better
    // place among ties.
    if (game.score <= before) {
        return;
    }
    db.Query(
        "UPDATE bests SET neg_score = ?, at_ms = ?, score = ?, level = ?, game_id = ? WHERE board = ? AND "
        "player_id = ?",
        {-game.score, nowMs, game.score, I(game.level), gameId, board, playerId});
    // The row stays even when its count reaches 0; it then adds nothing to the sums that ranks are
    // made of.
    db.Query("UPDATE board_counts SET n = n - 1 WHERE board = ? AND score = ?", {board, before});
    db.Query(countUp, {board, game.score});
}

std::optional<SubmissionStatus> Store::Submission(std::int64_t id) {
    return pool.With([&](SqlConnection& db) -> std::optional<SubmissionStatus> {
        const auto rows =
            db.Query("SELECT id, player_id, state, reason, level, score FROM submissions WHERE id = ?", {id});
        if (rows.empty()) {
            return std::nullopt;
        }
        const SqlRow& r = rows[0];
        // A NULL reason reads as empty text and a NULL level or score as 0, so callers should look
        // at the state before trusting the numbers.
        return SubmissionStatus{r.Int(0), r.Int(1), r.Text(2), r.Text(3), static_cast<int>(r.Int(4)),
                                r.Int(5)};
    });
}

// With one player at 500 and two at 450, a score of 400 ranks 1 + 3 = 4. COALESCE turns the empty
// sum for a top score into 0, which gives rank 1.
std::int64_t Store::RankOf(SqlConnection& db, const std::string& board, std::int64_t score) {
    const auto rows = db.Query("SELECT COALESCE(SUM(n), 0) FROM board_counts WHERE board = ? AND score > ?",
                               {board, score});
    return 1 + rows.at(0).Int(0);
}

// Fills in the ranks of a whole page with one query, whatever order the entries are in.
void Store::Rank(SqlConnection& db, const std::string& board, std::vector<BoardEntry>& entries) {
    if (entries.empty()) {
        return;
    }
    // Ties share a rank: one more than the players with a higher score. The counts per score
    // are few (one row per score reached), so ranks cost no walk through the board.
    std::int64_t lowest = entries.front().score;
    // Counts below the lowest score on the page cannot affect its ranks, so the query stops there.
    for (const BoardEntry& e : entries) {
        lowest = std::min(lowest, e.score);
    }
    const auto rows =
        db.Query("SELECT score, n FROM board_counts WHERE board = ? AND score >= ? ORDER BY score DESC",
                 {board, lowest});
    std::map<std::int64_t, std::int64_t, std::greater<>> rankOf;
    std::int64_t above = 0;
    for (const SqlRow& r : rows) {
        // `above` is the number of players with a higher score than this row. Counts of 1 at 500,
        // 2 at 450 and 1 at 400 give ranks 1, 2 and 4.
        rankOf[r.Int(0)] = above + 1;
        above += r.Int(1);
    }
    for (BoardEntry& e : entries) {
        // A score may have no count row yet, for instance while AddSyntheticScores has committed
        // bests but not its counts; RankOf then works out the rank from the rows that exist.
        e.rank = rankOf.count(e.score) ? rankOf[e.score] : RankOf(db, board, e.score);
    }
}

std::vector<BoardEntry> Store::Board(const std::string& board, const std::optional<BoardCursor>& cursor,
                                     int limit) {
    return pool.With([&](SqlConnection& db) {
        std::vector<SqlRow> rows;
        // The next page starts after the cursor's position, not at an offset, so new entries
        // higher up do not shift it. After a cursor of score 450, time 1000 and player 7, the key
        // (-450, 1000, 9) follows and (-450, 900, 12) does not. The player id settles ties in both
        // score and time, so no entry is skipped or repeated on an unchanged board.
        if (cursor) {
            rows = db.Query(std::string(kEntryColumns) +
                                "WHERE b.board = ? AND (b.neg_score, b.at_ms, b.player_id) > (?, ?, ?) "
                                "ORDER BY b.neg_score, b.at_ms, b.player_id LIMIT ?",
                            {board, -cursor->score, cursor->atMs, cursor->playerId, I(limit)});
        } else {
            rows = db.Query(std::string(kEntryColumns) +
                                "WHERE b.board = ? ORDER BY b.neg_score, b.at_ms, b.player_id LIMIT ?",
                            {board, I(limit)});
        }
        auto entries = EntriesFrom(rows);
        Rank(db, board, entries);
        return entries;
    });
}

// Returns up to `each` neighbours on both sides of the player, best first, so at most 2 * each + 1
// entries. The list is empty when the player has no entry on this board.
std::vector<BoardEntry> Store::Around(const std::string& board, std::int64_t playerId, int each) {
    return pool.With([&](SqlConnection& db) {
        std::vector<BoardEntry> out;
        const auto self =
            db.Query(std::string(kEntryColumns) + "WHERE b.board = ? AND b.player_id = ?", {board, playerId});
        if (self.empty()) {
            return out;
        }
        const BoardEntry me = EntryFrom(self[0]);
        // The player's own sort key, with the score negated as in the table. Both queries compare
        // strictly against it, so the player is in neither result and is added once in between.
        const Params at{board, -me.score, me.atMs, me.playerId, I(each)};
        // Sorted backwards so that LIMIT keeps the nearest better entries and not the top of the
        // board. The reverse iterators below restore board order.
        auto above =
            EntriesFrom(db.Query(std::string(kEntryColumns) +
                                     "WHERE b.board = ? AND (b.neg_score, b.at_ms, b.player_id) < (?, ?, ?) "
                                     "ORDER BY b.neg_score DESC, b.at_ms DESC, b.player_id DESC LIMIT ?",
                                 at));
        const auto below =
            EntriesFrom(db.Query(std::string(kEntryColumns) +
                                     "WHERE b.board = ? AND (b.neg_score, b.at_ms, b.player_id) > (?, ?, ?) "
                                     "ORDER BY b.neg_score, b.at_ms, b.player_id LIMIT ?",
                                 at));
        out.assign(above.rbegin(), above.rend());
        out.push_back(me);
        out.insert(out.end(), below.begin(), below.end());
        Rank(db, board, out);
        return out;
    });
}

// Nothing means an unknown player. A known player without a score on `board` gets a standing with
// no best, and the achievements do not depend on the board.
std::optional<PlayerStanding> Store::Standing(std::int64_t playerId, const std::string& board) {
    return pool.With([&](SqlConnection& db) -> std::optional<PlayerStanding> {
        const auto rows = db.Query("SELECT id, name, public_key FROM players WHERE id = ?", {playerId});
        if (rows.empty()) {
            return std::nullopt;
        }
        PlayerStanding s;
        s.player = Player{rows[0].Int(0), rows[0].Text(1), rows[0].Text(2)};
        const auto best =
            db.Query(std::string(kEntryColumns) + "WHERE b.board = ? AND b.player_id = ?", {board, playerId});
        if (!best.empty()) {
            s.best = EntryFrom(best[0]);
            // A single score needs only one sum, so RankOf is used and not Rank.
            s.best->rank = RankOf(db, board, s.best->score);
        }
        for (const SqlRow& r :
             db.Query("SELECT level FROM achievements WHERE player_id = ? ORDER BY level", {playerId})) {
            s.achievements.push_back(static_cast<int>(r.Int(0)));
        }
        return s;
    });
}

// Finds verified games only; queued, running and rejected submissions give nothing. The day comes
// from the ticket, because submissions do not carry it.
std::optional<StoredGame> Store::Game(std::int64_t id) {
    return pool.With([&](SqlConnection& db) -> std::optional<StoredGame> {
        const auto rows = db.Query(
            "SELECT s.id, s.player_id, p.name, s.build, s.level, s.score, s.game_ms, s.frames, "
            "t.day, s.finished_ms FROM submissions s JOIN players p ON p.id = s.player_id "
            "JOIN tickets t ON t.id = s.ticket_id WHERE s.id = ? AND s.state = 'verified'",
            {id});
        if (rows.empty()) {
            return std::nullopt;
        }
        const SqlRow& r = rows[0];
        // Filled by position, so the order of the SELECT list and of StoredGame's fields must stay
        // in step.
        return StoredGame{r.Int(0),
                          r.Int(1),
                          r.Text(2),
                          r.Text(3),
                          static_cast<int>(r.Int(4)),
                          r.Int(5),
                          r.Int(6),
                          r.Int(7),
                          r.IsNull(8) ? std::string() : r.Text(8),
                          r.Int(9)};
    });
}

std::optional<std::string> Store::Replay(std::int64_t gameId) {
    return pool.With([&](SqlConnection& db) -> std::optional<std::string> {
        const auto rows =
            db.Query("SELECT replay FROM submissions WHERE id = ? AND state = 'verified'", {gameId});
        if (rows.empty() || rows[0].IsNull(0)) {
            return std::nullopt;
        }
        // Text returns the bytes of a blob column unchanged.
        return rows[0].Text(0);
    });
}

// Fills the all-time board with `count` made-up players, numbered upwards from the highest
// existing id. The ids are chosen here so that each batch can insert its players and their bests
// without reading anything back.
void Store::AddSyntheticScores(std::int64_t count, std::int64_t nowMs) {
    pool.With([&](SqlConnection& db) {
        constexpr std::int64_t kBatch = 500;
        // Totals per score for the entire run, written once at the end instead of updating
        // board_counts for each player.
        std::map<std::int64_t, std::int64_t> counts;
        const auto base = db.Query("SELECT COALESCE(MAX(id), 0) FROM players").at(0).Int(0);
        // Each batch of up to 500 players is its own transaction, which limits both the statement
        // size and the time other writers wait. A full batch binds 2500 values for players and
        // 3500 for bests.
        for (std::int64_t start = 0; start < count; start += kBatch) {
            WriteTransaction tx(db);
            const std::int64_t n = std::min(kBatch, count - start);
            std::string players = "INSERT INTO players (id, public_key, name, name_key, created_ms) VALUES ";
            std::string bests =
                "INSERT INTO bests (board, player_id, neg_score, at_ms, score, level, game_id) VALUES ";
            Params pp;
            Params bp;
            for (std::int64_t k = 0; k < n; ++k) {
                const std::int64_t id = base + start + k + 1;
                // Levels 1 to 200, more players on the low ones, as on any board.
                const std::int64_t level = 1 + (id * 2654435761 % 200) * (id * 40503 % 200) / 200;
                const std::string name = "stored-" + std::to_string(id);
                players += k ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
                // The "synthetic:" prefix is not hex, so these keys cannot equal one made by
                // PublicHex.
                pp.insert(pp.end(), {id, "synthetic:" + name, name, name, nowMs});
                bests += k ? ", (?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?, ?)";
                bp.insert(bp.end(),
                          {std::string(kAllTimeBoard), id, -level * 10, nowMs - id, level * 10, level, I(0)});
                ++counts[level * 10];
            }
            // Players go in before the bests that refer to them.
            db.Query(players, pp);
            db.Query(bests, bp);
            tx.Commit();
        }
        WriteTransaction tx(db);
        for (const auto& [score, n] : counts) {
            // Adds the whole total to a count that may already include real players, unlike
            // RaiseBest, which adds one at a time.
            db.Query(
                "INSERT INTO board_counts (board, score, n) VALUES (?, ?, ?) "
                "ON CONFLICT (board, score) DO UPDATE SET n = board_counts.n + excluded.n",
                {std::string(kAllTimeBoard), score, n});
        }
        if (db.Dialect() == SqlDialect::Postgres) {
            // Explicit ids leave the identity behind; the next player takes the number after them.
            db.Query("SELECT setval(pg_get_serial_sequence('players', 'id'), (SELECT MAX(id) FROM players))");
        }
        tx.Commit();
    });
}
