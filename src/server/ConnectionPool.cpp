/*
 * Lends at most a fixed number of SQL connections and opens one only when none lies idle. Take
 * counts the connection as lent before it hands out a Lease, and the Lease's destructor brings it
 * back through Give, which wakes one waiting thread. One mutex guards both the count and the idle
 * list.
 */
#include "server/ConnectionPool.h"

namespace {

bool IsPostgres(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

}  // namespace

ConnectionPool::ConnectionPool(std::string database, std::size_t most)
    : database(std::move(database)),
      dialect(IsPostgres(this->database) ? SqlDialect::Postgres : SqlDialect::Sqlite),
      most(most) {}

std::unique_ptr<SqlConnection> ConnectionPool::Open() const {
    if (dialect == SqlDialect::Postgres) {
        return OpenPostgres(database);
    }
    const std::string prefix = "sqlite:";
    return OpenSqlite(database.rfind(prefix, 0) == 0 ? database.substr(prefix.size()) : database,
                      sqliteWriter);
}

ConnectionPool::Lease ConnectionPool::Take() {
    std::unique_lock lock(mutex);
    returned.wait(lock, [&] { return !idle.empty() || lent < most; });
    ++lent;
    if (!idle.empty()) {
        auto conn = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(conn));
    }
    // Opening can be slow, so it runs without the lock; the place is already counted, so other
    // threads cannot pass the bound meanwhile. A failed open gives the place back.
    lock.unlock();
    try {
        return Lease(*this, Open());
    } catch (...) {
        std::lock_guard relock(mutex);
        --lent;
        returned.notify_one();
        throw;
    }
}

void ConnectionPool::Give(std::unique_ptr<SqlConnection> conn) {
    std::lock_guard lock(mutex);
    --lent;
    if (conn) {
        idle.push_back(std::move(conn));
    }
    returned.notify_one();
}

ConnectionPool::Lease::~Lease() {
    // A moved-from lease holds no place; a discarded connection frees its place all the same.
    if (pool) {
        pool->Give(std::move(conn));
    }
}
