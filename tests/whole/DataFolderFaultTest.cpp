/*
 * Plays the game on a data folder that refuses writes, mounted read-only or on a filled-up tmpfs,
 * and checks that play goes on, that stderr gives the reason and that the old files stay byte for
 * byte. The parameterised test forks a child with mounts of its own, which sets up the fault,
 * plays and reports back as text through a pipe. That text is the whole verdict: empty means it
 * held, a skip prefix means the fault cannot be staged here, and other text is the failure. The
 * last test needs no mounts.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "WholeGameRun.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/games/GamesRecord.h"
#include "platform/games/LocalGamesService.h"

namespace {
namespace fs = std::filesystem;
using wholegame::RunGame;
using wholegame::TempFolder;

/// Plays into level 3 (a store write at every completed level) and writes one more value.
constexpr const char* kPlayScript =
    "until screen name=MenuScreen\n"
    "click OnPlayButtonClicked\n"
    "autoplay on\n"
    "until level level=3 within 30\n"
    "store HighScore 990\n"
    "quit\n";
constexpr const char* kLeaderboard = "corvella_leaderboard_best";
constexpr const char* kSkip = "skip: ";

using wholegame::Contents;

/// Runs `body` in a child process with mount points of its own, so that what it mounts goes
/// away with it; returns what the body returned, or why the child failed.
std::string InOwnMounts(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return std::string(kSkip) + "mounting a file system needs root";
    int fds[2];
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    // A gtest assertion failing in the child would be recorded in the child's copy of memory and
    // lost, which is why the body returns its findings as text. The child leaves through _exit so
    // that it runs none of the parent's exit handlers and flushes none of the buffers it
    // inherited.
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        // A new namespace starts as a copy whose mounts may still be shared with the host's, so
        // the tree is made private first; otherwise a mount done by the body could spread outside
        // the child.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            out = std::string(kSkip) + "no mount namespace of our own (" + std::strerror(errno) + ")";
        } else {
            out = body();
        }
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // The pipe is drained before waitpid: with the order turned round, a report larger than the
    // pipe's buffer would block the child in write while the parent waits for it. The loop sees
    // the end of the data because the parent has closed its own write end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, and an empty text would pass for success,
    // so this case gets a message of its own.
    if (!WIFEXITED(status))
        return "the child process died (signal " + std::to_string(WTERMSIG(status)) + ")\n" + out;
    return out;
}

enum class Fault { ReadOnly, Full };

struct FaultCase {
    const char* name;
    Fault fault;
    /// What the one line about each file must give as the reason.
    const char* reason;
};

/// The folder a returning player has: progress and a leaderboard entry.
void KeepEarlierProgress(const fs::path& dir) {
    KeyValueStore store(dir);
    store.SetInt("HighScore", 440);
    store.SetInt("Tut", 1);
    GamesRecord record;
    record.AddScore(kLeaderboard, 440);
    SafeFile::WriteAtomically(dir / LocalGamesService::kFileName, record.Serialize());
}

/// Writes into `file` until the file system refuses.
void FillUp(const fs::path& file) {
    // Each round asks for 512 bytes, so a 16k file system takes at most 32 full blocks before
    // write returns -1; a shorter write still counts as progress and the next one meets the
    // refusal.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(512, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

// Returns an empty string once the fault is in place. The order differs by case: the earlier
// progress must be written before the folder turns read-only, but after the tmpfs is mounted,
// since the mount hides whatever the folder held.
std::string SetUpFault(Fault fault, const fs::path& dir) {
    switch (fault) {
        case Fault::ReadOnly:
            KeepEarlierProgress(dir);
            // The bind mount makes the folder a mount point of its own, and the remount then turns
            // that one mount read-only; Linux ignores the read-only flag on the first bind, so it
            // takes two calls.
            if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                return std::string(kSkip) + "cannot mount read-only: " + std::strerror(errno);
            }
            return {};
        case Fault::Full:
            if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0) {
                return std::string(kSkip) + "cannot mount a tmpfs: " + std::strerror(errno);
            }
            KeepEarlierProgress(dir);
            FillUp(dir / "filler");
            return {};
    }
    return "unknown fault";
}

/// The whole check, run where the fault's mounts exist; "" when everything held.
std::string PlayOnAFaultyFolder(const FaultCase& c, const fs::path& scratch) {
    const fs::path dir = scratch / "data";
    fs::create_directories(dir);
    if (std::string problem = SetUpFault(c.fault, dir); !problem.empty()) return problem;
    const fs::path storeFile = dir / KeyValueStore::kFileName;
    const fs::path gamesFile = dir / LocalGamesService::kFileName;
    const std::string storeBefore = Contents(storeFile);
    const std::string gamesBefore = Contents(gamesFile);

    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    const wholegame::Run run = RunGame(scratch, dir, kPlayScript);
    check(run.status == 0, "the game ended with status " + std::to_string(run.status));
    // A folder where not even the lock can be made says so at start, and keeps no replays; one
    // where it can, at the first write, and the game's replay fails there too: each said once,
    // with the same reason.
    const int replayLines = c.fault == Fault::Full ? 1 : 0;
    // Read-only gives one expected line; the full disk gives two, progress and replay, and both of
    // those have to carry "No space left on device".
    const auto lines = static_cast<int>(run.errLines.size());
    check(lines == 1 + replayLines &&
              run.LinesWith(c.fault == Fault::ReadOnly ? "saves nothing" : "cannot save progress") == 1 &&
              run.LinesWith("cannot write the replay") == replayLines && run.LinesWith(c.reason) == lines,
          "not one line saying progress cannot be saved and why, and one for the replay");

    // The games service records a score twice on the same folder.
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the service and the engine before the captured text is fetched,
        // so what they print on the way out is counted too.
        Engine engine;
        LocalGamesService games(dir, {});
        games.Initialize({});
        games.Authenticate({});
        games.ReportScore(900, kLeaderboard, {});
        games.ReportScore(950, kLeaderboard, {});
        check(games.Record().Scores(kLeaderboard).front() == 950, "the service lost the score in memory");
    }
    const wholegame::Run service{0, wholegame::Lines(testing::internal::GetCapturedStderr())};
    check(service.LinesWith("cannot save achievements") == 1 && service.LinesWith(c.reason) == 1,
          "not one line saying achievements cannot be saved and why");

    for (const auto& said : {run, service}) {
        for (const std::string& line : said.errLines)
            check(line.rfind("corvella: ", 0) == 0, "stray line: " + line);
    }
    check(Contents(storeFile) == storeBefore, "the store file changed:\n" + Contents(storeFile));
    check(Contents(gamesFile) == gamesBefore, "the games record changed:\n" + Contents(gamesFile));
    check(KeyValueStore(dir).GetInt("HighScore", 0) == 440, "the stored best does not read back");
    for (const auto& entry : fs::directory_iterator(dir)) {
        check(!entry.is_regular_file() || entry.path().filename().string().find(".tmp-") == std::string::npos,
              "a temporary file was left: " + entry.path().filename().string());
    }
    return failures.empty() ? std::string() : failures + "stderr of the game:\n" + run.Err() + service.Err();
}

class DataFolderFault : public testing::TestWithParam<FaultCase> {};

TEST_P(DataFolderFault, TheGamePlaysOnSaysWhyOnceAndKeepsTheOldFilesWhole) {
    const FaultCase c = GetParam();
    TempFolder scratch(c.name);
    const std::string result = InOwnMounts([&] { return PlayOnAFaultyFolder(c, scratch.path); });
    if (result.rfind(kSkip, 0) == 0) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFolderFault,
                         testing::Values(FaultCase{"ReadOnly", Fault::ReadOnly, "Read-only file system"},
                                         FaultCase{"Full", Fault::Full, "No space left on device"}),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(DataFolderNotAFolder, TheRunStopsWithOneLineAndTheFileStaysAsItWas) {
    TempFolder scratch("notafolder");
    const fs::path file = scratch.path / "progress";
    { std::ofstream(file) << "not a folder\n"; }
    struct Row {
        fs::path dataDir;
        const char* says;
    };
    // The second path lies beneath the plain file, so creating it as a folder has to fail, while
    // the first exists but is no folder.
    for (const Row& row : {Row{file, "is a file; pass --data-dir with a folder"},
                           Row{file / "inside", "cannot create data folder"}}) {
        const wholegame::Run run = RunGame(scratch.path, row.dataDir, "quit\n");
        EXPECT_EQ(run.status, 1) << row.dataDir;
        ASSERT_EQ(run.errLines.size(), 1u) << run.Err();
        EXPECT_NE(run.errLines[0].find(row.says), std::string::npos) << run.errLines[0];
    }
    EXPECT_EQ(Contents(file), "not a folder\n");
}
}  // namespace
