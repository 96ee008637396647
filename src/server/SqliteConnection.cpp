/*
 * Implements SqlConnection on one SQLite handle and queues the writers of a process on a shared
 * mutex. Query decides whether a statement needs that mutex, and Run prepares, binds, steps and
 * copies the rows out. A single write holds the mutex for one statement; BeginWrite holds it until
 * a COMMIT succeeds or a ROLLBACK has been tried. As a std::mutex must be unlocked by the thread
 * that locked it, a transaction has to end on the thread that began it.
 */
#include <sqlite3.h>

#include "server/Sql.h"

namespace {

/// SQLite in WAL mode with full sync: a commit is on disk before the server answers, and
/// readers never wait for the writer.
class SqliteConnection final : public SqlConnection {
public:
    SqliteConnection(const std::string& path, std::shared_ptr<std::mutex> writer)
        : writer(std::move(writer)) {
        // NOMUTEX turns off SQLite's own locking of the handle, which is why two threads must not
        // use one connection at the same time.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            // SQLite normally hands back a handle even when opening fails, and it carries the
            // message; it is null only when memory ran out. Closing null does nothing.
            std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw SqlError("cannot open the database " + path + ": " + why);
        }
        // Up to ten seconds of waiting for locks that the mutex does not cover, such as those of
        // another process using the same file.
        sqlite3_busy_timeout(db, 10000);
        Query("PRAGMA journal_mode=WAL");
        Query("PRAGMA synchronous=FULL");
        Query("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // A connection dropped in mid-transaction still owns the mutex; without this unlock the
        // other writers would wait forever.
        if (inTransaction) {
            writer->unlock();
        }
        sqlite3_close_v2(db);
    }

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

    void BeginWrite() override {
        // The mutex is taken before BEGIN IMMEDIATE, so writers queue here and not in the busy
        // handler. If BEGIN fails there is no transaction to roll back, so both the flag and the
        // mutex are undone at once.
        writer->lock();
        inTransaction = true;
        try {
            Run("BEGIN IMMEDIATE", {});
        } catch (...) {
            inTransaction = false;
            writer->unlock();
            throw;
        }
    }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override {
        // This branch must come first: the thread already owns the mutex, and locking it again for
        // an INSERT would be undefined behaviour. COMMIT and ROLLBACK are recognised by their
        // exact text, as SqlConnection sends them.
        if (inTransaction) {
            const bool commit = sql == "COMMIT";
            const bool rollback = sql == "ROLLBACK";
            if (!commit && !rollback) {
                return Run(sql, params);
            }
            // The lock is held until the transaction is over: a commit that failed leaves it to
            // the rollback that follows.
            struct EndOnRollback {
                SqliteConnection& c;
                bool active;
                ~EndOnRollback() {
                    if (active) {
                        c.inTransaction = false;
                        c.writer->unlock();
                    }
                }
            } end{*this, rollback};
            // For ROLLBACK the guard is armed before this call, so the mutex is released even if
            // the statement throws. For COMMIT it is armed only after success.
            auto rows = Run(sql, params);
            end.active = true;
            return rows;
        }
        if (IsWrite(sql)) {
            std::lock_guard lock(*writer);
            return Run(sql, params);
        }
        return Run(sql, params);
    }

private:
    // Matches only at the very start and in upper case. A writing statement with leading spaces or
    // a WITH clause would run without the mutex and rely on the busy timeout.
    static bool IsWrite(const std::string& sql) {
        for (const char* verb : {"INSERT", "UPDATE", "DELETE"}) {
            if (sql.rfind(verb, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Runs one statement to its end. Only the first statement in `sql` is compiled, so several
    // cannot be joined with semicolons.
    std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db));
        }
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, the vector from 0.
            const int at = static_cast<int>(i) + 1;
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                sqlite3_bind_int64(stmt, at, *n);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend
                // on the lifetime of `params`.
                sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            } else if (const auto* b = std::get_if<SqlBlob>(&v)) {
                sqlite3_bind_blob(stmt, at, b->bytes.data(), static_cast<int>(b->bytes.size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, at);
            }
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                // The code and message belong to the handle's latest call, so both are read before
                // Finalize runs. Only unique and primary key violations become SqlConflict; a
                // broken foreign key is a plain SqlError.
                const int extended = sqlite3_extended_errcode(db);
                std::string why = std::string("sqlite: ") + sqlite3_errmsg(db);
                if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
                    throw SqlConflict(why);
                }
                throw SqlError(why);
            }
            SqlRow row;
            const int count = sqlite3_column_count(stmt);
            for (int c = 0; c < count; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        row.columns.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                        break;
                    case SQLITE_NULL:
                        row.columns.emplace_back(std::monostate{});
                        break;
                    case SQLITE_BLOB: {
                        // SQLite returns a null pointer for a blob of zero length, which becomes
                        // an empty string.
                        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                        row.columns.emplace_back(
                            SqlBlob{std::string(data ? data : "", sqlite3_column_bytes(stmt, c))});
                        break;
                    }
                    default: {
                        // Also serves floating-point columns, which SQLite converts to text here.
                        // The byte count is asked for afterwards, so it is the length of the
                        // converted text.
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        row.columns.emplace_back(
                            std::string(text ? text : "", sqlite3_column_bytes(stmt, c)));
                        break;
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    sqlite3* db = nullptr;
    std::shared_ptr<std::mutex> writer;
    // True while this connection holds `writer` for a transaction; a single write locks it without
    // setting this.
    bool inTransaction = false;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, std::shared_ptr<std::mutex> writer) {
    return std::make_unique<SqliteConnection>(path, std::move(writer));
}
