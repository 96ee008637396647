#pragma once

#include <string>

/// A PostgreSQL server of Debian's packages, started for one test in a folder of its own
/// (initdb, pg_ctl; as the postgres user when the tests run as root) and stopped with it. It
/// listens on a socket in its folder only.
class PostgresRig {
public:
    /// `durable`: every commit flushed to disk, as in production (the benchmarks); tests leave
    /// it out for speed.
    explicit PostgresRig(bool durable = false);
    ~PostgresRig();
    PostgresRig(const PostgresRig&) = delete;
    PostgresRig& operator=(const PostgresRig&) = delete;

    bool Running() const { return running; }
    const std::string& Why() const { return why; }
    /// The address to give --database.
    std::string Url() const;

private:
    std::string folder;
    bool durable;
    std::string bin;
    bool running = false;
    std::string why;
};
