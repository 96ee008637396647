// The leaderboard server under load, on loopback: clients that each register, take a ticket,
// play a real game headless with the ticket's seed (the game records its replay), wait the
// game's time in real time as a player would have played it, and submit the replay; readers
// that read the boards meanwhile, over a million stored scores. Then the same load while the
// server is killed with SIGKILL again and again, counting acknowledged submissions that never
// reach the board. On SQLite and on a PostgreSQL of its own.
//
//   scripts/bench server [--database sqlite|postgresql] [--clients 200] [--seconds 60]
//                        [--scores 1000000] [--kills 20] [--skills 0.02,0.05] [--game PATH]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "app/ChildProcess.h"
#include "server/ConnectionPool.h"
#include "server/LeaderboardClient.h"
#include "server/Migrations.h"
#include "server/PostgresRig.h"
#include "server/Signing.h"
#include "server/Store.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// One set of options serves the whole program: main fills it before any thread starts, and the
// player threads then read it through a reference without a lock, so it must not change while a
// run is going.
struct Settings {
    std::vector<std::string> databases = {"sqlite", "postgresql"};
    int clients = 200;
    double seconds = 60;
    std::int64_t scores = 1000000;
    int kills = 20;
    std::vector<double> skills = {0.02, 0.05};  ///< the autopilot's, one game after another
    int readers = 8;
    std::string game = CORVELLA_BINARY;
};

// mkdtemp overwrites the six X characters in place with a unique suffix, so it needs the writable
// buffer of the string. The name is returned on success and an empty string on failure.
std::string MakeFolder(const std::string& what) {
    std::string pattern = "/tmp/corvella-bench-" + what + ".XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

/// One corvella-server process; restarted in place after a kill.
class Instance {
public:
    Instance(std::vector<std::string> args, bool serves) : args(std::move(args)), serves(serves) {}

    // Used for the first start and again after Kill: it launches a new process with the stored
    // arguments and blocks until the output shows the ready line, so a caller that gets true from
    // a serving instance can use Port() at once.
    bool Start() {
        process = std::make_unique<ChildProcess>(CORVELLA_SERVER_BINARY, args, ChildProcess::Options{});
        // A verifier has no listening address, so there is no port to read and Port() stays 0 for
        // it; its own ready line is the only sign that it is up.
        if (!serves) {
            return process->ReadUntil("corvella-server: verifying");
        }
        if (!process->ReadUntil("corvella-server: serving")) {
            std::fprintf(stderr, "bench_server: the server did not start: %s\n", process->Errors().c_str());
            return false;
        }
        std::smatch m;
        const std::string out = process->Output();
        if (std::regex_search(out, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)"))) {
            port = std::stoi(m[1]);
        }
        if (fixedPort == 0) {
            // The next start takes the same port, so clients find it again.
            fixedPort = port;
            for (std::string& a : args) {
                if (a == "127.0.0.1:0") {
                    a = "127.0.0.1:" + std::to_string(port);
                }
            }
        }
        return port > 0;
    }
    // SIGKILL cannot be caught, so the server gets no chance to finish or flush anything. The Wait
    // comes before any restart, because the new process takes over the same port and data folder.
    // Needs an earlier Start, as there is no process before it.
    void Kill() {
        process->Signal(SIGKILL);
        process->Wait();
    }
    // The orderly end, by SIGTERM, which a process can handle. Does nothing if Start was never
    // called.
    void Stop() {
        if (process) {
            process->Signal(SIGTERM);
            process->Wait();
        }
    }
    int Port() const { return port; }

private:
    std::vector<std::string> args;
    bool serves;
    std::unique_ptr<ChildProcess> process;
    int port = 0;
    int fixedPort = 0;
};

/// What the clients saw.
struct Load {
    // Guards the three vectors below, which the client threads append to. The two counters are
    // atomic instead, so they can be raised with or without the lock.
    std::mutex mutex;
    std::vector<double> submitMs;
    std::vector<double> readMs;
    // Submission ids the server answered with 202. Kills looks each one up in the database
    // afterwards, so an id must be added here only once the answer has arrived.
    std::vector<std::int64_t> acknowledged;
    std::atomic<int> failedGames{0};
    /// Games whose recording here took so long that their submission would come later than a
    /// player's could: the server would rightly refuse them as slowed down.
    std::atomic<int> lateGames{0};

    /// Counts a game that could not be played or submitted, and says why for the first few.
    void Failed(const std::string& why) {
        // The increment hands each thread its own earlier value, so exactly the calls that get 0
        // to 4 print. It must not take the mutex: Player calls it while already holding that lock,
        // and a std::mutex locked twice by one thread would hang.
        if (failedGames++ < 5) {
            std::fprintf(stderr, "bench_server: %s\n", why.c_str());
        }
    }
};

/// A replay of a headless game with `seed`: its bytes and the game's seconds.
bool PlayGame(const std::string& program, const std::string& folder, std::int64_t seed, double skill,
              std::string& replay, double& gameSeconds) {
    // A player uses one folder for all its games, so the last game's replays go first; otherwise a
    // game that wrote none would hand over an old replay under a new ticket. A folder that does
    // not exist yet is no error here.
    std::error_code ignored;
    std::filesystem::remove_all(folder + "/replays", ignored);
    // The players' games are played on their own machines: here they take what CPU the server
    // leaves.
    ChildProcess game("/usr/bin/nice",
                      {"-n", "19", program, "--headless", "--autoplay", "--seed", std::to_string(seed),
                       "--skill", std::to_string(skill), "--data-dir", folder},
                      {{{"SDL_AUDIODRIVER", std::string("dummy")}}, std::nullopt});
    if (game.Wait() != 0) {
        return false;
    }
    std::smatch m;
    const std::string out = game.Output();
    // The game's length comes from its own summary: game_s=93.4 gives 93.4 seconds. Player needs
    // it to know when to submit, so a game without it counts as failed.
    if (!std::regex_search(out, m, std::regex("game_s=([0-9.]+)"))) {
        return false;
    }
    gameSeconds = std::stod(m[1]);
    std::filesystem::path newest;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/replays", ignored)) {
        // Paths are compared as text, so the file picked is the one whose name sorts last, not the
        // one with the latest modification time. best.cvr is passed over even when it would sort
        // last.
        if (entry.path().extension() == ".cvr" && entry.path().filename() != "best.cvr" &&
            (newest.empty() || entry.path() > newest)) {
            newest = entry.path();
        }
    }
    // With no replay found the path is empty, the stream does not open and nothing is read, so the
    // function returns false through the same check as for an empty file.
    std::ifstream in(newest, std::ios::binary);
    replay.assign(std::istreambuf_iterator<char>(in), {});
    return !replay.empty();
}

/// One player: games until the deadline, each submitted once its game's time has passed.
void Player(int index, const std::vector<int>& ports, Clock::time_point deadline, const Settings& s,
            Load& load) {
    // Each player has a folder to itself, since games running side by side would otherwise delete
    // and pick up each other's replays.
    const std::string folder = MakeFolder("player");
    // Spreads the players over the instances by turns: with two ports, index 100000 starts at the
    // first and 100001 at the second.
    std::size_t at = static_cast<std::size_t>(index) % ports.size();
    auto client = std::make_unique<LeaderboardClient>("127.0.0.1", ports[at], PlayerKey::Generate());
    // A request that finds the server down (killed) goes to the next instance, or waits for
    // the restart.
    auto post = [&](const std::string& path, const std::string& body) {
        for (;;) {
            // Status 0 means that no answer came. Any real status, refusals included, ends the
            // loop and is left to the caller. Retries go on until 30 seconds past the deadline, so
            // that a server restarting near the end can still answer; after that the caller gets
            // the status 0.
            const ClientAnswer a = client->Post(path, body, time(nullptr));
            if (a.status != 0 || Clock::now() > deadline + std::chrono::seconds(30)) {
                return a;
            }
            at = (at + 1) % ports.size();
            // The new client takes over the old one's key, so the player stays the one that
            // registered. The old client is released only after the new one has been built from
            // it.
            client = std::make_unique<LeaderboardClient>("127.0.0.1", ports[at], client->Key());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    const json registration{{"public_key", client->Key().PublicHex()},
                            {"name", "bench " + std::to_string(index)}};
    const ClientAnswer registered = post("/v1/players", registration.dump());
    if (registered.status != 201) {
        load.Failed("registration: " + std::to_string(registered.status) + " " + registered.body);
        return;
    }
    int games = 0;
    while (Clock::now() < deadline) {
        // Every fourth player, those with index 0, 4, 8 and so on, asks for the daily ticket; the
        // others send an empty request.
        const ClientAnswer t = post("/v1/tickets", index % 4 == 0 ? "{\"daily\": true}" : "{}");
        if (t.status != 201) {
            load.Failed("ticket: " + std::to_string(t.status) + " " + t.body);
            continue;
        }
        const auto ticketAt = Clock::now();
        const json ticket = json::parse(t.body);
        std::string replay;
        double gameSeconds = 0;
        // Both the player and the game number move the choice on. With skills 0.02 and 0.05,
        // player 3 starts with 3 % 2 = 1, so 0.05, and its next game takes 4 % 2 = 0, so 0.02.
        const double skill = s.skills[static_cast<std::size_t>(index + games++) % s.skills.size()];
        if (!PlayGame(s.game, folder, ticket["seed"], skill, replay, gameSeconds)) {
            load.Failed("the game did not play with seed " + ticket["seed"].dump());
            continue;
        }
        // Half the game's time is the limit for recording it: a 90 second game must be ready
        // within 45 seconds of its ticket, or it is counted as late and dropped.
        if (Clock::now() - ticketAt > std::chrono::duration<double>(gameSeconds / 2)) {
            load.lateGames++;
            continue;
        }
        // The due time counts from the ticket, not from the end of the recording, so the time
        // spent on recording is part of the wait and not added to it.
        const auto due = ticketAt + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(gameSeconds));
        if (due > deadline) {
            continue;  // the game would end after the run: another one, as a player would start
        }
        std::this_thread::sleep_until(due);
        const std::string body = json{{"ticket", ticket["ticket"]}, {"replay", ToBase64(replay)}}.dump();
        // The body is encoded before the clock starts, so JSON and base64 work stay out of the
        // latency. Retries and their pauses inside post are part of it.
        const double start = bench::NowUs();
        const ClientAnswer a = post("/v1/submissions", body);
        const double ms = (bench::NowUs() - start) / 1000.0;
        std::lock_guard lock(load.mutex);
        // 202 says the submission was taken in, not that it was verified; the verdict appears
        // later in the database. Only these submissions give a latency and an id to check.
        if (a.status == 202) {
            load.submitMs.push_back(ms);
            load.acknowledged.push_back(json::parse(a.body)["submission"]);
        } else if (a.status != 0) {
            load.Failed("submission: " + std::to_string(a.status) + " " + a.body);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

/// Reads the boards as visitors do: the top, a deep page, a window, a player's standing.
void Reader(int index, int port, Clock::time_point deadline, std::int64_t stored, Load& load) {
    LeaderboardClient client("127.0.0.1", port, PlayerKey::Generate());
    // A fixed seed for each reader gives it the same sequence of players in every run, different
    // from the other readers' sequences.
    std::mt19937_64 random(static_cast<std::uint64_t>(index) + 1);
    // Kept apart from the shared figures and merged once at the end, so that readers do not wait
    // for the lock between requests.
    std::vector<double> times;
    std::string deep;
    for (int n = 0; Clock::now() < deadline; ++n) {
        // The remainder is 0 to stored - 1, so the id asked for lies between 1 and the number of
        // stored scores.
        const std::int64_t player =
            1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(stored));
        std::string path;
        switch (n % 4) {
            case 0:
                path = "/v1/boards/all?limit=20";
                break;
            case 1:
                path = "/v1/boards/all/around/" + std::to_string(player) + "?each=5";
                break;
            case 2:
                path = "/v1/players/" + std::to_string(player);
                break;
            default:
                // The fourth kind of read walks down the board: each one asks for the 100 entries
                // after the cursor of the one before, so the pages get deeper as the run goes on.
                // An empty cursor starts at the top.
                path = "/v1/boards/all?limit=100" + (deep.empty() ? "" : "&after=" + deep);
                break;
        }
        const double start = bench::NowUs();
        const ClientAnswer a = client.Get(path);
        times.push_back((bench::NowUs() - start) / 1000.0);
        if (n % 4 == 3 && a.status == 200) {
            const json page = json::parse(a.body);
            // A page without a next cursor is the last one, so the walk begins again at the top. A
            // read that fails leaves the cursor alone and the same page is asked for again.
            deep = page["next"].is_string() ? page["next"].get<std::string>() : "";
        }
    }
    std::lock_guard lock(load.mutex);
    load.readMs.insert(load.readMs.end(), times.begin(), times.end());
}

/// Says on stderr why the refused submissions after `fromId` were refused, the commonest first.
void Refusals(ConnectionPool& pool, std::int64_t fromId) {
    pool.With([&](SqlConnection& db) {
        for (const SqlRow& r :
             db.Query("SELECT reason, COUNT(*) FROM submissions WHERE state = 'rejected' AND id > ? "
                      "GROUP BY reason ORDER BY 2 DESC LIMIT 3",
                      {fromId})) {
            std::fprintf(stderr, "bench_server: refused %lld: %s\n", static_cast<long long>(r.Int(1)),
                         r.Text(0).c_str());
        }
    });
}

/// Waits until no submission is queued or being verified (or `most` seconds).
void Drain(ConnectionPool& pool, double most) {
    // Running out of time is not reported: the function just returns, and submissions still
    // waiting then show up in neither the accepted nor the rejected count.
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(most));
    while (Clock::now() < until) {
        const auto waiting = pool.With([](SqlConnection& db) {
            return db.Query("SELECT COUNT(*) FROM submissions WHERE state IN ('queued', 'verifying')")
                .at(0)
                .Int(0);
        });
        if (waiting == 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The bound is exclusive: passing the highest id from before a run counts that run alone, and
// passing 0 counts from the first id.
std::int64_t CountState(ConnectionPool& pool, const std::string& state, std::int64_t fromId) {
    return pool.With([&](SqlConnection& db) {
        return db.Query("SELECT COUNT(*) FROM submissions WHERE state = ? AND id > ?", {state, fromId})
            .at(0)
            .Int(0);
    });
}

struct Run {
    std::string database;
    // Stays empty for SQLite. ServerArgs then leaves out --database, and the server uses the file
    // in its data folder, so the path main opens must be in that same folder.
    std::string url;
    std::string folder;
    std::string game;
};

std::vector<std::string> ServerArgs(const Run& r, const std::string& dataDir, int verifiers,
                                    bool verifierOnly) {
    std::vector<std::string> args = {"--data-dir",
                                     dataDir,
                                     "--game",
                                     r.game,
                                     "--rate-per-key",
                                     "0",
                                     "--rate-per-address",
                                     "0",
                                     "--http-threads",
                                     "256",
                                     "--verify-cpu-s",
                                     "10",
                                     "--verifiers",
                                     std::to_string(verifiers)};
    if (!r.url.empty()) {
        args.insert(args.end(), {"--database", r.url});
    }
    if (verifierOnly) {
        args.push_back("--verifier-only");
    } else {
        args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    }
    return args;
}

/// The load with one instance verifying by itself: the throughput and latency figures.
void Throughput(const Run& r, ConnectionPool& pool, const Settings& s) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The folder must be the one main has filled with scores; with SQLite any other name would
    // have the server run over a different database.
    Instance server(ServerArgs(r, r.folder + "/one", cores, false), true);
    if (!server.Start()) {
        return;
    }
    Load load;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < s.clients; ++i) {
        // std::thread copies its arguments, so the settings and the shared figures are wrapped as
        // references. Both outlive the threads, which are all joined below.
        threads.emplace_back(Player, i, std::vector<int>{server.Port()}, deadline, std::cref(s),
                             std::ref(load));
    }
    for (int i = 0; i < s.readers; ++i) {
        threads.emplace_back(Reader, i, server.Port(), deadline, s.scores, std::ref(load));
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // The last submissions are still being verified when the players end, so the server has to
    // stay up until the queue is empty or two minutes have passed.
    Drain(pool, 120);
    server.Stop();
    const auto speed = pool.With([](SqlConnection& db) {
        // Game time divided by the processor time spent on verifying it: 90000 ms of play checked
        // in 300 ms gives 300. COALESCE turns the null sum of an empty set into 0, which the check
        // below maps to a speed of 0.
        const auto row =
            db.Query(
                  "SELECT COALESCE(SUM(game_ms), 0), COALESCE(SUM(verify_cpu_ms), 0) FROM submissions "
                  "WHERE state = 'verified'")
                .at(0);
        return row.Int(1) > 0 ? static_cast<double>(row.Int(0)) / static_cast<double>(row.Int(1)) : 0.0;
    });
    std::printf(
        "database=%s clients=%d seconds=%.0f stored_scores=%lld submissions=%zu accepted=%lld rejected=%lld "
        "submit_p99_ms=%.1f verify_per_core_speed=%.0f board_read_p99_ms=%.2f board_reads=%zu "
        "failed_games=%d late_games=%d\n",
        r.database.c_str(), s.clients, s.seconds, static_cast<long long>(s.scores), load.acknowledged.size(),
        static_cast<long long>(CountState(pool, "verified", 0)),
        static_cast<long long>(CountState(pool, "rejected", 0)), bench::Percentile(load.submitMs, 99), speed,
        bench::Percentile(load.readMs, 99), load.readMs.size(), load.failedGames.load(),
        load.lateGames.load());
    std::fflush(stdout);
    Refusals(pool, 0);
}

/// The load while instances are killed: SQLite's one instance, or on PostgreSQL two instances
/// and a verifier of its own.
void Kills(const Run& r, ConnectionPool& pool, const Settings& s) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // Two servers run over one PostgreSQL database, with no verifiers of their own, and leave that
    // work to a separate process. SQLite has a single server that also verifies.
    const bool shared = r.database == "postgresql";
    // On PostgreSQL the throughput run's submissions are still in the same database, so the counts
    // at the end take only ids above this one. The fresh SQLite file gives 0.
    const std::int64_t before = pool.With([](SqlConnection& db) {
        return db.Query("SELECT COALESCE(MAX(id), 0) FROM submissions").at(0).Int(0);
    });
    std::vector<std::unique_ptr<Instance>> instances;
    std::unique_ptr<Instance> verifier;
    for (int i = 0; i < (shared ? 2 : 1); ++i) {
        instances.push_back(std::make_unique<Instance>(
            ServerArgs(r, r.folder + "/kill-" + std::to_string(i), shared ? 0 : cores, false), true));
        if (!instances.back()->Start()) {
            return;
        }
    }
    if (shared) {
        verifier = std::make_unique<Instance>(ServerArgs(r, r.folder + "/verifier", cores, true), false);
        if (!verifier->Start()) {
            return;
        }
    }
    std::vector<int> ports;
    // Collected once, before the first kill. The list stays right because a restarted instance
    // takes its earlier port again.
    for (const auto& i : instances) {
        ports.push_back(i->Port());
    }
    Load load;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < s.clients; ++i) {
        // The offset gives these players names that differ from those of the throughput run, which
        // are in the same PostgreSQL database. As 100000 divides by 4, the share of daily tickets
        // is unchanged.
        threads.emplace_back(Player, 100000 + i, ports, deadline, std::cref(s), std::ref(load));
    }
    int kills = 0;
    for (int k = 0; k < s.kills; ++k) {
        // One more gap than kills leaves a stretch of load after the last one: 60 seconds and 20
        // kills give 60 / 21, about 2.9 seconds. Each gap counts from the end of the last restart,
        // so restart times add to the total.
        std::this_thread::sleep_until(Clock::now() +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(s.seconds / (s.kills + 1))));
        // Victims take turns, so two instances are killed as 0, 1, 0, 1. The separate verifier is
        // not in this list and is left running.
        Instance& victim = *instances[static_cast<std::size_t>(k) % instances.size()];
        victim.Kill();
        ++kills;
        // Waits for the server's ready line before the next gap begins, so the kills do not
        // overlap and the other instance, if there is one, can take the clients meanwhile.
        victim.Start();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // A submission a killed instance was verifying goes back to the queue when its lease ends.
    Drain(pool, 120);
    for (auto& i : instances) {
        i->Stop();
    }
    if (verifier) {
        verifier->Stop();
    }
    std::int64_t lost = 0;
    for (std::int64_t id : load.acknowledged) {
        // An id with no row gives an empty state, which the test below counts as lost, just like
        // one still queued or being verified after the drain.
        const auto state = pool.With([&](SqlConnection& db) {
            const auto rows = db.Query("SELECT state FROM submissions WHERE id = ?", {id});
            return rows.empty() ? std::string() : rows[0].Text(0);
        });
        // Refused is an answer too (the reasons are printed apart); lost is a submission that is
        // gone, or that no verifier ever finished.
        lost += state != "verified" && state != "rejected";
    }
    std::printf(
        "database=%s run=kill kills=%d instances=%zu verifiers=%d acknowledged=%zu accepted=%lld "
        "rejected=%lld "
        "lost=%lld late_games=%d\n",
        r.database.c_str(), kills, instances.size(), shared ? 1 : 0, load.acknowledged.size(),
        static_cast<long long>(CountState(pool, "verified", before)),
        static_cast<long long>(CountState(pool, "rejected", before)), static_cast<long long>(lost),
        load.lateGames.load());
    std::fflush(stdout);
    Refusals(pool, before);
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Looked up ahead for every option, since each takes one value; the increment at the end
        // of the loop steps over it. The last argument has an empty value.
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--database") {
            s.databases = {value};
        } else if (arg == "--clients") {
            s.clients = std::stoi(value);
        } else if (arg == "--seconds") {
            s.seconds = std::stod(value);
        } else if (arg == "--scores") {
            s.scores = std::stoll(value);
        } else if (arg == "--kills") {
            s.kills = std::stoi(value);
        } else if (arg == "--skills") {
            s.skills.clear();
            std::size_t from = 0;
            // The loop has no condition because the last item has no comma after it. For 0.02,0.05
            // the first comma is at 4 and gives 0.02; the next search starts at 5, finds none, and
            // the rest of the text gives 0.05 before the break.
            for (std::size_t comma = value.find(',');; comma = value.find(',', from)) {
                s.skills.push_back(std::stod(value.substr(from, comma - from)));
                if (comma == std::string::npos) {
                    break;
                }
                from = comma + 1;
            }
        } else if (arg == "--game") {
            s.game = value;
        } else {
            std::fprintf(stderr,
                         "usage: scripts/bench server [--database sqlite|postgresql] [--clients N] "
                         "[--seconds S] [--scores N] [--kills N] [--skills S,S...] [--game PATH]\n");
            return arg == "--help" ? 0 : 2;
        }
        ++i;
    }
    StartSodium();
    // Writing to a connection whose server has just been killed raises SIGPIPE, which by default
    // would end the whole benchmark. Ignored, it becomes an ordinary write error.
    signal(SIGPIPE, SIG_IGN);
    for (const std::string& database : s.databases) {
        Run r;
        r.database = database;
        r.folder = MakeFolder("server");
        r.game = s.game;
        // Declared ahead of the connection pools so that it outlives them: locals are destroyed in
        // reverse order, and both runs need the database up.
        std::unique_ptr<PostgresRig> postgres;
        std::string url = "sqlite:" + r.folder + "/one/corvella.db";
        if (database == "postgresql") {
            postgres = std::make_unique<PostgresRig>(true);
            if (!postgres->Running()) {
                std::fprintf(stderr, "bench_server: %s\n", postgres->Why().c_str());
                return 1;
            }
            r.url = postgres->Url();
            url = r.url;
        }
        // The pool below opens the SQLite file before any server has run, so its folder has to
        // exist already.
        std::filesystem::create_directories(r.folder + "/one");
        {
            ConnectionPool pool(url, 2);
            pool.With([](SqlConnection& db) { ApplyMigrations(db); });
            Store store(pool);
            const double start = bench::NowUs();
            // The scores go in before the first server starts, so the boards are full from the
            // first read and the filling is not part of any measured time.
            store.AddSyntheticScores(s.scores, time(nullptr) * 1000);
            std::fprintf(stderr, "bench_server: %lld scores stored on %s in %.1f s\n",
                         static_cast<long long>(s.scores), database.c_str(), (bench::NowUs() - start) / 1e6);
            Throughput(r, pool, s);
        }
        if (database == "sqlite") {
            // The kill run keeps its own SQLite file, which the server makes.
            url = "sqlite:" + r.folder + "/kill-0/corvella.db";
            std::filesystem::create_directories(r.folder + "/kill-0");
        }
        // For PostgreSQL the address is unchanged, so the kill run goes on in the database that
        // already holds the scores and the first run's submissions. SQLite starts here with a new
        // file that has neither.
        ConnectionPool pool(url, 2);
        pool.With([](SqlConnection& db) { ApplyMigrations(db); });
        Kills(r, pool, s);
        std::error_code ignored;
        std::filesystem::remove_all(r.folder, ignored);
    }
    return 0;
}
