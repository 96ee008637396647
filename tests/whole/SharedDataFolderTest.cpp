// The data folder under unlucky users: two instances at once, writers killed mid-write,
// files that are links or devices, a folder the game may not look into (a folder deleted
// while playing: FolderLockTest). Each runs the real program as a process of its own where the fault needs
// it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "../app/RunHelpers.h"
#include "WholeGameRun.h"
#include "platform/KeyValueStore.h"
#include "platform/automation/FolderLock.h"
#include "platform/games/LocalGamesService.h"

namespace {
namespace fs = std::filesystem;
using wholegame::TempFolder;

constexpr uid_t kNobody = 65534;

using wholegame::Contents;

using wholegame::OurLines;

/// The game on `data`, its script on standard input, its trace on standard output, started
/// and read until its first trace line: from there on it holds the folder (or knows it
/// cannot) and waits for script lines.
std::unique_ptr<ChildProcess> StartedGame(const fs::path& data, const ChildProcess::Options& options = {},
                                          const std::string& program = CORVELLA_BINARY) {
    auto game =
        std::make_unique<ChildProcess>(program,
                                       std::vector<std::string>{"--headless", "--seed", "1", "--script", "-",
                                                                "--trace", "-", "--data-dir", data.string()},
                                       options);
    EXPECT_TRUE(game->ReadUntil("\"ev\":\"start\"")) << game->Errors();
    return game;
}

TEST(TwoInstances, TheSecondSaysSoInOneLineAndNeverUndoesTheFirstsWrites) {
    TempFolder root("twoinstances");
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 100);
    const auto first = StartedGame(data);

    // The second instance, opened while the first plays, switches the sound and sets a best.
    const fs::path leftover = data / (std::string(KeyValueStore::kFileName) + ".tmp-Zz9Zz9");
    std::ofstream(leftover) << "the first instance may be writing this";
    ChildProcess second(
        {"--headless", "--seed", "1", "--script", "-", "--trace", "-", "--data-dir", data.string()});
    second.Send("store IsSoundEnabled 1\nstore HighScore 200\ndump\nquit\n");
    EXPECT_EQ(second.Wait(), 0) << second.Errors();
    const std::vector<std::string> said = OurLines(second.Errors());
    ASSERT_EQ(said.size(), 1u) << second.Errors();
    EXPECT_NE(said[0].find("another corvella is using the data folder"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("saves nothing"), std::string::npos) << said[0];
    // It saw the stored best and played on with its own values in memory.
    EXPECT_NE(second.Output().find("\"stored\":{\"HighScore\":100}"), std::string::npos) << second.Output();
    EXPECT_NE(second.Output().find("\"stored\":{\"HighScore\":200,\"IsSoundEnabled\":1}"), std::string::npos);
    EXPECT_TRUE(fs::exists(leftover)) << "the second instance removed a file the first may be writing";

    first->Send("store HighScore 990\nquit\n");
    EXPECT_EQ(first->Wait(), 0) << first->Errors();
    EXPECT_TRUE(OurLines(first->Errors()).empty()) << first->Errors();
    const auto values = KeyValueStore::Parse(Contents(data / KeyValueStore::kFileName));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->at("HighScore"), 990);
    EXPECT_EQ(values->count("IsSoundEnabled"), 0u);

    // With the first gone, the folder is free again; the next run also clears the leftover.
    ChildProcess third({"--headless", "--script", "-", "--data-dir", data.string()});
    third.Send("quit\n");
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_TRUE(OurLines(third.Errors()).empty()) << third.Errors();
    EXPECT_FALSE(fs::exists(leftover));
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(data), FolderLock::Outcome::Held);
}

TEST(KilledWriters, TheirTemporaryFilesGoAtTheNextStartAndNothingElseDoes) {
    TempFolder root("stale");
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 300);
    const fs::path victim = root.path / "victim.txt";
    std::ofstream(victim) << "precious\n";
    for (const char* name : {"store.txt.tmp-4242", "store.txt.tmp-Ab12Cd", "games.txt.tmp-Qw34Er"}) {
        std::ofstream(data / name) << "half a file";
    }
    fs::create_symlink(victim, data / "store.txt.tmp-9999");
    std::ofstream(data / "notes.txt") << "mine\n";

    const wholegame::Run run = wholegame::RunGame(root.path, data, "store Tut 1\nquit\n");
    EXPECT_EQ(run.status, 0) << run.Err();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{FolderLock::kFileName, "notes.txt", KeyValueStore::kFileName}));
    EXPECT_EQ(Contents(victim), "precious\n");
    EXPECT_EQ(KeyValueStore(data).GetInt("HighScore", 0), 300);
}

TEST(LinkedFiles, AStoreThatIsALinkIsWrittenThroughAndAScreenshotNeverReplacesWhatIsNoFile) {
    TempFolder root("links");
    const fs::path data = root.path / "data";
    fs::create_directories(data);
    const fs::path synced = root.path / "synced-store.txt";
    std::ofstream(synced) << KeyValueStore::Serialize({{"HighScore", 440}});
    fs::create_symlink(synced, data / KeyValueStore::kFileName);

    const fs::path fifo = root.path / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path target = root.path / "kept.png";
    std::ofstream(target) << "not a picture";
    const fs::path link = root.path / "link.png";
    fs::create_symlink(target, link);
    std::vector<fs::path> shots = {fifo, link, root.path};
    const fs::path device = root.path / "full";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) shots.push_back(device);

    for (const fs::path& shot : shots) {
        const wholegame::Run run =
            wholegame::RunGame(root.path, data, "store Tut 1\nscreenshot " + shot.string() + "\nquit\n");
        EXPECT_EQ(run.status, 1) << shot;
        ASSERT_EQ(run.errLines.size(), 1u) << run.Err();
        EXPECT_NE(run.errLines[0].find("not a regular file"), std::string::npos) << run.errLines[0];
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "not a picture");
    if (fs::exists(device)) {
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // The store went on being written through its link.
    EXPECT_TRUE(fs::is_symlink(data / KeyValueStore::kFileName));
    const auto values = KeyValueStore::Parse(Contents(synced));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->at("HighScore"), 440);
    EXPECT_EQ(values->at("Tut"), 1);
}

TEST(DataFolderClosed, AFolderTheGameCannotLookIntoIsSaidInOneLineAtStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the game as another user";
    TempFolder root("closed");
    fs::permissions(root.path, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 600);
    fs::permissions(data, fs::perms::owner_all);  // root's alone: another user may not look in
    // The build folder may sit where the other user cannot reach (a clone in a private
    // temporary folder), so that user runs a copy of the game beside the data folder.
    const fs::path program = root.path / "corvella";
    fs::copy_file(CORVELLA_BINARY, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);

    const auto game = StartedGame(data, {.user = kNobody}, program.string());
    const std::vector<std::string> atStart = OurLines(game->Errors());
    game->Send("store HighScore 700\ndump\nquit\n");
    EXPECT_EQ(game->Wait(), 0) << game->Errors();
    const std::vector<std::string> said = OurLines(game->Errors());
    ASSERT_EQ(said.size(), 1u) << game->Errors();
    EXPECT_NE(said[0].find("cannot look into the data folder"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("Permission denied"), std::string::npos) << said[0];
    EXPECT_EQ(atStart, said) << "said at start, before the first frame";
    EXPECT_NE(game->Output().find("\"stored\":{\"HighScore\":700}"), std::string::npos) << game->Output();
    EXPECT_EQ(KeyValueStore(data).GetInt("HighScore", 0), 600);
}
}  // namespace
