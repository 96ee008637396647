#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

/// One bound parameter or one column of a result: null, an integer, text or bytes.
struct SqlBlob {
    std::string bytes;
};
using SqlValue = std::variant<std::monostate, std::int64_t, std::string, SqlBlob>;

/// A result row; columns in the order the query names them.
struct SqlRow {
    std::vector<SqlValue> columns;

    std::int64_t Int(std::size_t i) const;
    std::string Text(std::size_t i) const;
    bool IsNull(std::size_t i) const;
};

enum class SqlDialect { Sqlite, Postgres };

/// A database error that is the caller's to report (a broken connection, a full disk).
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A query that broke a unique constraint (a name or nonce that is taken).
class SqlConflict : public SqlError {
public:
    using SqlError::SqlError;
};

/// One connection to the database. Every value reaches a query as a bound parameter, written
/// `?` in the query text whatever the database; no query is ever built from outside input.
/// A connection is used by one thread at a time.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlDialect Dialect() const = 0;
    virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Starts a transaction that writes: SQLite takes its write lock at once, so two writers
    /// never meet half-way.
    virtual void BeginWrite() = 0;
    void Commit() { Query("COMMIT"); }
    void Rollback() { Query("ROLLBACK"); }
};

/// Opens a connection to a SQLite file. The connections of one process to one file share
/// `writer`: a writer waits on it for the one before to finish, instead of SQLite's busy
/// handler, which sleeps and retries and so lets a crowd of writers wait far longer than the
/// writes take.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, std::shared_ptr<std::mutex> writer);
/// Opens a connection to PostgreSQL (`postgresql://...`).
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url);

/// A transaction that rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(SqlConnection& db) : db(db) { db.BeginWrite(); }
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

private:
    SqlConnection& db;
    bool done = false;
};
