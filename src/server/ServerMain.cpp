/*
 * Starts the server process and ends it in order. RunServer turns the command line into options,
 * prepares the data folder and the secret, starts the game verifier, then opens the database and
 * starts the verifier threads before it either serves HTTP or just waits. Any step that fails
 * before serving prints one line and returns status 2. A signal reaches the server only through
 * sigwait, which leads to Stop().
 */
#include "server/ServerMain.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "server/GameVerifier.h"
#include "server/LeaderboardServer.h"
#include "server/ServerOptions.h"
#include "server/Signing.h"

namespace {

constexpr const char* kSecretVariable = "CORVELLA_SERVER_SECRET";
constexpr const char* kSecretFile = "daily-secret";

/// The daily challenge's secret: the environment's, or the one kept in the data folder (made
/// at the first start, readable by the server's user only). Instances of one leaderboard share
/// it, through the same variable or a copy of the file.
std::optional<std::string> DailySecret(const std::string& dataDir, std::string& why) {
    // The environment wins over the file, and a value that is too short is an error, not a reason
    // to fall back to the file.
    if (const char* value = std::getenv(kSecretVariable)) {
        if (std::strlen(value) < 16) {
            why = std::string(kSecretVariable) + " must hold at least 16 characters";
            return std::nullopt;
        }
        return std::string(value);
    }
    const std::string path = dataDir + "/" + kSecretFile;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        close(fd);
        if (n < 16) {
            why = path + " holds no secret; remove it to make a new one (the daily seeds change with it)";
            return std::nullopt;
        }
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    // Only a missing file leads to a new secret. Any other failure, such as denied permission,
    // stops the start, since a new secret would change the daily seeds.
    if (errno != ENOENT) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string secret = RandomHex(32);
    // O_EXCL makes creation fail if the file has appeared since the open above, so two instances
    // starting on one folder cannot overwrite each other's secret. The fsync puts it on disk
    // before it is used.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, secret.data(), secret.size()) != static_cast<ssize_t>(secret.size()) ||
        fsync(fd) != 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return std::nullopt;
    }
    close(fd);
    return secret;
}

/// The game beside this program: build/<preset>/corvella next to build/<preset>/corvella-server.
std::string GameBesideUs() {
    std::error_code error;
    // The link names the running executable, whatever the working directory; if it can't be read,
    // the game is looked for in the current directory.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / "corvella";
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "corvella-server: %s\n", why.c_str());
    return 2;
}

}  // namespace

int RunServer(int argc, char** argv) {
    std::string why;
    auto options = ParseServerOptions(argc, argv, why);
    if (!options) {
        return Refuse(why);
    }
    if (options->help) {
        std::fputs(ServerHelp().c_str(), stdout);
        return 0;
    }
    // Comes before DailySecret, which may need random bytes for a new secret.
    if (!StartSodium()) {
        return Refuse("libsodium cannot start (no source of randomness)");
    }
    std::error_code error;
    std::filesystem::create_directories(options->dataDir, error);
    if (error) {
        return Refuse("cannot make the data folder " + options->dataDir + ": " + error.message());
    }
    const std::string work = options->dataDir + "/verify";
    std::filesystem::create_directories(work, error);
    // create_directories leaves the mode to the umask; this narrows the folder to its owner.
    chmod(work.c_str(), 0700);
    const auto secret = DailySecret(options->dataDir, why);
    if (!secret) {
        return Refuse(why);
    }
    if (options->games.empty()) {
        options->games.push_back(GameBesideUs());
    }
    ProcessBounds bounds;
    bounds.cpuSeconds = options->verifyCpuSeconds;
    // Widened before the shift: 1024 MB becomes 1073741824 bytes, and the largest value the option
    // takes would overflow 32 bits.
    bounds.memoryBytes = static_cast<std::int64_t>(options->verifyMemoryMb) << 20;
    // Real time for a verifier that waits instead of working; after that and a margin, a
    // submission whose verifier went silent (its instance was killed) is taken by another.
    bounds.wallSeconds = options->verifyCpuSeconds * 2 + 5;
    auto verifier = GameVerifier::Start(options->games, work, bounds, why);
    if (!verifier) {
        return Refuse(why);
    }

    // SIGINT and SIGTERM end the server in order: they are taken by one thread that waits for
    // them, never by a handler in the middle of a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this must precede the verifier
    // and HTTP threads; otherwise one of them could receive the signal and end the process at
    // once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    ServerConfig config;
    config.database =
        options->database.empty() ? "sqlite:" + options->dataDir + "/corvella.db" : options->database;
    config.secret = *secret;
    // Negative means one per core. hardware_concurrency() may return 0 when it can't tell, so at
    // least 1 is used; an explicit 0 is kept and gives an instance that only serves.
    config.verifiers = options->verifiers < 0
                           ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                           : options->verifiers;
    config.httpThreads = options->httpThreads;
    config.ratePerKey = options->ratePerKey;
    config.ratePerAddress = options->ratePerAddress;
    // With 30 CPU seconds the wall limit is 65 s and the lease 75000 ms. The lease must stay
    // longer than the wall limit, or a submission still being verified could be taken a second
    // time.
    config.leaseMs = static_cast<std::int64_t>(bounds.wallSeconds * 1000) + 10000;
    LeaderboardServer server(config, *verifier, WallClock());
    try {
        server.Open();
    } catch (const std::exception& e) {
        return Refuse(e.what());
    }
    std::string builds;
    for (const std::string& b : verifier->Builds()) {
        builds += (builds.empty() ? "" : ", ") + b;
    }
    const std::string where =
        options->database.empty() ? "SQLite in " + options->dataDir + "/corvella.db" : "PostgreSQL";
    server.StartVerifiers();
    // Blocks its caller until a stop signal arrives: the main thread when only verifying, a thread
    // of its own when serving.
    auto waitForStop = [&] {
        int got = 0;
        sigwait(&stopSignals, &got);
        server.Stop();
    };
    if (options->verifierOnly) {
        std::printf("corvella-server: verifying (%d at once) for %s; builds %s\n", config.verifiers,
                    where.c_str(), builds.c_str());
        std::fflush(stdout);
        waitForStop();
        return 0;
    }
    const auto port = server.Bind(options->host, options->port);
    if (!port) {
        return Refuse("cannot listen on " + options->host + ":" + std::to_string(options->port) + ": " +
                      std::strerror(errno));
    }
    // Prints the port that Bind returned, since the option may be 0 for any free port.
    std::printf("corvella-server: serving http://%s:%d with %s, %d verifiers; builds %s\n",
                options->host.c_str(), *port, where.c_str(), config.verifiers, builds.c_str());
    std::fflush(stdout);
    std::thread stopper(waitForStop);
    stopper.detach();
    server.Serve();
    // Also reached after a signal has already called Stop() from the other thread, so Stop() has
    // to bear a second call.
    server.Stop();
    return 0;
}
