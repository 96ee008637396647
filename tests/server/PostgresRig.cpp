/*
 * Creates a throwaway PostgreSQL cluster in a temporary folder, starts it, and on destruction
 * stops it and deletes the folder. The constructor works in steps, and the first one to fail
 * records its reason in `why` and returns, leaving `running` false. Callers therefore check that
 * state before they use the address.
 */
#include "PostgresRig.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

/// Debian keeps each major version's programs in /usr/lib/postgresql/N/bin; the newest is used.
std::string PostgresPrograms() {
    std::string best;
    std::error_code error;
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the empty result tells the constructor that nothing is installed.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/initdb") && bin > best) {
            best = bin;
        }
    }
    return best;
}

}  // namespace

PostgresRig::PostgresRig(bool durable) : durable(durable), bin(PostgresPrograms()) {
    if (bin.empty()) {
        why = "no PostgreSQL under /usr/lib/postgresql; scripts/install-deps --test installs it";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvella-pg.XXXXXX";
    // mkdtemp writes the final name over the X's in place. `folder` is set only after it succeeds,
    // so the destructor cannot delete a path that was not created here.
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a folder for PostgreSQL";
        return;
    }
    folder = pattern;
    // initdb refuses to run as root; the packages' own user then keeps the cluster.
    const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // mkdtemp opens the folder to its creator only, so the postgres user could not write there
    // without owning it.
    if (geteuid() == 0 && std::system(("chown postgres " + folder).c_str()) != 0) {
        why = "cannot give " + folder + " to the postgres user";
        return;
    }
    const std::string data = folder + "/data";
    const std::string init = as + bin + "/initdb -D " + data +
                             " -A trust -U corvella -E UTF8 --no-sync --locale=C.UTF-8 >" + folder +
                             "/initdb.log 2>&1";
    if (std::system(init.c_str()) != 0) {
        why = "initdb failed; see " + folder + "/initdb.log";
        return;
    }
    // `-w` waits up to 60 s until the server is ready, so `running` means that clients can
    // connect.
    const std::string start = as + bin + "/pg_ctl -D " + data + " -l " + folder +
                              "/server.log -w -t 60 -o \"-k " + folder +
                              " -c listen_addresses='' -c max_connections=600" +
                              (durable ? "" : " -c fsync=off") + "\" start >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
        why = "PostgreSQL did not start; see " + folder + "/server.log";
        return;
    }
    running = true;
}

PostgresRig::~PostgresRig() {
    const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
    if (running) {
        // Immediate mode skips the orderly shutdown, as the data is discarded anyway. Waiting
        // matters, because the folder is deleted next.
        const std::string stop =
            as + bin + "/pg_ctl -D " + folder + "/data -m immediate -w stop >/dev/null 2>&1";
        if (std::system(stop.c_str()) != 0) {
            // Nothing more to do: the folder goes all the same.
        }
    }
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

std::string PostgresRig::Url() const {
    // The URL names no host before the path; a `host` parameter starting with a slash makes libpq
    // use the socket in that directory.
    return "postgresql:///postgres?host=" + folder + "&user=corvella";
}
