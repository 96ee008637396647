#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "server/Sql.h"

/// Connections to one database, each lent to one thread at a time and opened on first need.
/// `Database()` names it as `--database` does: `sqlite:PATH` or `postgresql://...`.
class ConnectionPool {
public:
    ConnectionPool(std::string database, std::size_t most);

    /// A connection for as long as it lives; waits while all `most` are lent.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> conn)
            : pool(&pool), conn(std::move(conn)) {}
        Lease(Lease&& other) noexcept
            : pool(std::exchange(other.pool, nullptr)), conn(std::move(other.conn)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        SqlConnection& operator*() { return *conn; }
        SqlConnection* operator->() { return conn.get(); }
        /// After an error the connection may be broken: it is closed instead of lent again.
        void Discard() { conn.reset(); }

    private:
        ConnectionPool* pool;
        std::unique_ptr<SqlConnection> conn;
    };

    Lease Take();
    SqlDialect Dialect() const { return dialect; }
    const std::string& Database() const { return database; }

    /// Runs `work` on a lent connection; a connection whose work failed is closed.
    template <typename F>
    auto With(F&& work) {
        Lease lease = Take();
        try {
            return work(*lease);
        } catch (const SqlConflict&) {
            throw;
        } catch (...) {
            lease.Discard();
            throw;
        }
    }

private:
    std::unique_ptr<SqlConnection> Open() const;
    void Give(std::unique_ptr<SqlConnection> conn);

    std::string database;
    SqlDialect dialect;
    std::size_t most;
    std::size_t lent = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle;
    std::mutex mutex;
    std::condition_variable returned;
    std::shared_ptr<std::mutex> sqliteWriter = std::make_shared<std::mutex>();
};
