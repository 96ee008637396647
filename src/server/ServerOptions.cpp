/*
 * Turns the command line into ServerOptions, or into a one-line reason in `why` and no options.
 * The parser walks the arguments once, with two helpers that fetch an option's value and check its
 * range, and stops at the first mistake. Rules that involve the options as a whole are checked
 * after the loop, so the order of the arguments doesn't matter to them.
 */
#include "server/ServerOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Accepts a decimal number only if it takes up the whole text and lies within both bounds; `out`
// is untouched on failure, so a default survives.
bool ToInt(const std::string& text, int least, int most, int& out) {
    char* end = nullptr;
    // strtol reports overflow only through errno and never resets it, so an old error must be
    // cleared first.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Anything left after the digits fails, so `12x` is refused. Empty text is tested by itself,
    // because strtol would return 0 for it with nothing left over.
    if (text.empty() || *end != '\0' || errno != 0 || v < least || v > most) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// The defaults in this text are written by hand; a changed default has to be changed here too.
std::string ServerHelp() {
    return R"(usage: corvella-server --data-dir DIR [options]
The Corvella leaderboard: scores are accepted only as replays the server has verified.

  --data-dir DIR          where the server keeps its files: the SQLite database, the daily
                          challenge's secret (unless CORVELLA_SERVER_SECRET is set) and the
                          verifiers' scratch folders (required)
  --listen ADDR:PORT      the address to serve HTTP on (default 127.0.0.1:8650)
  --database URL          postgresql://... to keep everything in PostgreSQL; the default is
                          SQLite in DIR/corvella.db
  --game PATH             a game build whose replays are verified; give it once per build
                          (default: the corvella beside this program)
  --verifiers N           verifier processes run at once by this instance (default: one per
                          core; 0: this instance only serves)
  --verifier-only         verify queued replays and serve nothing
  --verify-cpu-s S        CPU time one replay's verification may take (default 30)
  --verify-memory-mb M    memory one replay's verification may take (default 1024)
  --rate-per-key N        requests a minute from one player's key (default 120; 0: no limit)
  --rate-per-address N    requests a minute from one address (default 1200; 0: no limit)
  --http-threads N        requests served at once (default 64)
  --help                  print this and exit
)";
}

std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& why) {
    ServerOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` past the value, so the loop doesn't read it as an option. Whatever follows is
        // taken, even if it starts with dashes.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                why = arg + " needs a value; see --help";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // False means `why` is already set, by value() or here, so callers only have to return.
        auto number = [&](int least, int most, int& out) {
            const auto v = value();
            if (!v) {
                return false;
            }
            if (!ToInt(*v, least, most, out)) {
                why = arg + " takes a whole number from " + std::to_string(least) + " to " +
                      std::to_string(most) + ", not '" + *v + "'";
                return false;
            }
            return true;
        };
        // Returns at once, skipping the checks after the loop, so `--help` works without
        // `--data-dir`. A mistake earlier on the line is still reported first.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        } else if (arg == "--data-dir") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (arg == "--listen") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // The last colon separates the port, so `[::1]:8650` gives host `[::1]` and port 8650.
            // An empty host is refused, while port 0 is allowed and means any free port.
            const auto colon = v->rfind(':');
            if (colon == std::string::npos || colon == 0 || !ToInt(v->substr(colon + 1), 0, 65535, o.port)) {
                why = "--listen takes ADDR:PORT (such as 127.0.0.1:8650), not '" + *v + "'";
                return std::nullopt;
            }
            o.host = v->substr(0, colon);
        } else if (arg == "--database") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (v->rfind("postgresql://", 0) != 0 && v->rfind("postgres://", 0) != 0) {
                why = "--database takes a postgresql:// address; SQLite is the default and needs none";
                return std::nullopt;
            }
            o.database = *v;
        } else if (arg == "--game") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // Adds to the list, where a repeated option of another kind replaces its earlier
            // value. An empty list is filled by RunServer with the game beside the program.
            o.games.push_back(*v);
        } else if (arg == "--verifier-only") {
            o.verifierOnly = true;
        } else if (arg == "--verifiers") {
            if (!number(0, 1024, o.verifiers)) {
                return std::nullopt;
            }
        } else if (arg == "--verify-cpu-s") {
            int s = 0;
            if (!number(1, 3600, s)) {
                return std::nullopt;
            }
            o.verifyCpuSeconds = s;
        } else if (arg == "--verify-memory-mb") {
            // The upper bound is 1048576 MB, or 2^40 bytes once RunServer has converted it, so the
            // byte count needs 64 bits.
            if (!number(16, 1 << 20, o.verifyMemoryMb)) {
                return std::nullopt;
            }
        } else if (arg == "--rate-per-key") {
            if (!number(0, 1 << 30, o.ratePerKey)) {
                return std::nullopt;
            }
        } else if (arg == "--rate-per-address") {
            if (!number(0, 1 << 30, o.ratePerAddress)) {
                return std::nullopt;
            }
        } else if (arg == "--http-threads") {
            if (!number(1, 4096, o.httpThreads)) {
                return std::nullopt;
            }
        } else {
            why = "unknown option '" + arg + "'; see --help";
            return std::nullopt;
        }
    }
    if (o.dataDir.empty()) {
        why = "--data-dir DIR is required; see --help";
        return std::nullopt;
    }
    // Only an explicit 0 is refused; a negative count, which the option itself can't produce,
    // stands for one per core.
    if (o.verifierOnly && o.verifiers == 0) {
        why = "--verifier-only with --verifiers 0 would do nothing";
        return std::nullopt;
    }
    return o;
}
