// The one-instance lock and the writers that take a path from outside, tried as a hostile
// user would: a lock file that is a link or belongs to another user, a lock replaced by a
// screenshot, a data folder deleted while the game runs, hard links and descriptor names of
// the game's files given to --trace and `screenshot`, standard streams closed at start. Each
// runs the real program as processes of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "WholeGameRun.h"
#include "platform/KeyValueStore.h"
#include "platform/automation/FolderLock.h"

namespace {
namespace fs = std::filesystem;
using wholegame::Contents;
using wholegame::OurLines;
using wholegame::TempFolder;

constexpr uid_t kNobody = 65534;

// With "-" for both script and trace, the tests send commands through standard input and read
// events from standard output, which leaves standard error to the messages under test.
std::vector<std::string> GameArgs(const fs::path& data) {
    return {"--headless", "--seed", "1", "--script", "-", "--trace", "-", "--data-dir", data.string()};
}

/// The game on `data`, read until its first trace line: it holds the folder (or knows it
/// cannot) and waits for script lines.
std::unique_ptr<ChildProcess> StartedGame(const fs::path& data, const ChildProcess::Options& options = {},
                                          const std::string& program = CORVELLA_BINARY) {
    auto game = std::make_unique<ChildProcess>(program, GameArgs(data), options);
    EXPECT_TRUE(game->ReadUntil("\"ev\":\"start\"")) << game->Errors();
    return game;
}

// Parses the file's text instead of opening a store on the folder, and gives -1 for an unreadable
// file or a missing key, a value no test here stores.
int StoredBest(const fs::path& data) {
    const auto values = KeyValueStore::Parse(Contents(data / KeyValueStore::kFileName));
    return values && values->count("HighScore") ? values->at("HighScore") : -1;
}

// lstat does not follow links, so a link put in a file's place gives the link's own inode; 0
// stands for a missing file.
ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each case plants an obstacle at the lock's path before the game starts. The run must still play
// through and keep new values in memory, while the file on disk keeps the 700 it began with.
TEST(FolderLock, ALockThatCannotBeTakenMakesTheRunReadOnlyAndSaysSoInOneLine) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& root)> plant;
        bool asNobody;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a link to a missing path",
         [](const fs::path& data, const fs::path& root) {
             fs::create_symlink(root / "missing", data / FolderLock::kFileName);
         },
         false, "symbolic link"},
        {"a link to a real file",
         [](const fs::path& data, const fs::path& root) {
             std::ofstream(root / "real") << "someone's file\n";
             fs::create_symlink(root / "real", data / FolderLock::kFileName);
         },
         false, "symbolic link"},
        {"a folder",
         [](const fs::path& data, const fs::path&) { fs::create_directory(data / FolderLock::kFileName); },
         false, "not a plain file"},
        {"root's, mode 0600, the game run as nobody",
         [](const fs::path& data, const fs::path&) {
             // Opening the stream creates an empty file owned by the user running the test, which
             // is root whenever this case runs.
             std::ofstream(data / FolderLock::kFileName).flush();
             fs::permissions(data / FolderLock::kFileName, fs::perms::owner_read | fs::perms::owner_write);
         },
         true, "Permission denied"},
    };
    for (const Case& c : cases) {
        if (c.asNobody && ::geteuid() != 0) continue;
        TempFolder root("lockplant");
        // Open to every user, as a shared folder would be, so that nobody could write it.
        fs::permissions(root.path, fs::perms::all);
        const fs::path data = root.path / "data";
        // The store creates the folder and its file here, so this has to come before the
        // permission changes and the planting.
        KeyValueStore(data).SetInt("HighScore", 700);
        fs::permissions(data, fs::perms::all);
        fs::permissions(data / KeyValueStore::kFileName, fs::perms::all);
        c.plant(data, root.path);
        std::string program = CORVELLA_BINARY;
        if (c.asNobody) {
            // The build folder may sit where nobody cannot reach: a copy runs beside the data.
            program = (root.path / "corvella").string();
            fs::copy_file(CORVELLA_BINARY, program);
            fs::permissions(program, fs::perms::all);
        }
        const std::string realBefore = fs::exists(root.path / "real") ? Contents(root.path / "real") : "";
        ChildProcess::Options options;
        if (c.asNobody) options.user = kNobody;
        const auto game = StartedGame(data, options, program);
        // Taken before any command is sent. Comparing it with the full list after the exit shows
        // that the message came at start and that the later store added no second one.
        const std::vector<std::string> atStart = OurLines(game->Errors());
        game->Send("store HighScore 900\ndump\nquit\n");
        EXPECT_EQ(game->Wait(), 0) << c.name << "\n" << game->Errors();
        const std::vector<std::string> said = OurLines(game->Errors());
        ASSERT_EQ(said.size(), 1u) << c.name << "\n" << game->Errors();
        EXPECT_EQ(atStart, said) << c.name << ": said at start";
        EXPECT_NE(said[0].find("cannot lock the data folder"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("saves nothing"), std::string::npos) << said[0];
        EXPECT_NE(game->Output().find("\"HighScore\":900"), std::string::npos) << "kept in memory";
        EXPECT_EQ(StoredBest(data), 700) << c.name;
        if (!realBefore.empty()) {
            EXPECT_EQ(Contents(root.path / "real"), realBefore);
        }
    }
}

// Were the second instance to write its picture over the lock file, the first would hold a lock on
// a file no longer reachable by name, and a third could lock the new one and save at the same
// time.
TEST(FolderLock, NoInstanceReplacesTheLockAndAThirdStillFindsTheFolderTaken) {
    TempFolder root("lockshot");
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 700);
    const auto first = StartedGame(data);
    const ino_t lockInode = InodeOf(data / FolderLock::kFileName);

    ChildProcess second(GameArgs(data));
    second.Send("screenshot " + (data / FolderLock::kFileName).string() + "\n");
    EXPECT_EQ(second.Wait(), 1);
    const std::vector<std::string> said = OurLines(second.Errors());
    ASSERT_EQ(said.size(), 2u) << second.Errors();
    EXPECT_NE(said[0].find("another corvella is using the data folder"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("is in the data folder"), std::string::npos) << said[1];
    EXPECT_EQ(InodeOf(data / FolderLock::kFileName), lockInode);

    ChildProcess third(GameArgs(data));
    third.Send("store HighScore 700\nquit\n");
    // Finding the folder taken is no error for a run: it still ends with 0, unlike the refused
    // screenshot.
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_NE(third.Errors().find("another corvella is using the data folder"), std::string::npos)
        << third.Errors();

    // The first instance still owns the folder, so its 900 reaches the disk over the 700 and it
    // has nothing to report.
    first->Send("store HighScore 900\nquit\n");
    EXPECT_EQ(first->Wait(), 0) << first->Errors();
    EXPECT_TRUE(OurLines(first->Errors()).empty()) << first->Errors();
    EXPECT_EQ(StoredBest(data), 900);
}

// A lock belongs to the file and not to its path. Once the folder or the lock file is swapped, a
// newcomer can lock the new file while the first game still holds the old one, so the first has to
// notice the change and stop writing.
TEST(FolderLock, AGameWhoseFolderOrLockIsReplacedStopsSavingAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> replace;
    };
    const std::vector<Case> cases = {
        {"the folder deleted", [](const fs::path& data) { fs::remove_all(data); }},
        {"the folder moved away and another made",
         [](const fs::path& data) {
             // The first game's open descriptors follow the renamed folder, while the path now
             // leads to an empty one.
             fs::rename(data, data.string() + ".old");
             fs::create_directories(data);
         }},
        {"the lock file replaced",
         [](const fs::path& data) {
             fs::remove(data / FolderLock::kFileName);
             std::ofstream(data / FolderLock::kFileName).flush();
         }},
    };
    for (const Case& c : cases) {
        TempFolder root("lockgone");
        const fs::path data = root.path / "data";
        KeyValueStore(data).SetInt("HighScore", 100);
        const auto first = StartedGame(data);
        c.replace(data);
        // A new instance now takes the folder and saves a better score...
        ChildProcess second(GameArgs(data));
        second.Send("store HighScore 900\nquit\n");
        EXPECT_EQ(second.Wait(), 0) << c.name;
        EXPECT_TRUE(OurLines(second.Errors()).empty()) << c.name << "\n" << second.Errors();
        EXPECT_EQ(StoredBest(data), 900) << c.name;
        // ... which the first, still playing, never writes back over.
        first->Send("frames 2\nstore HighScore 700\nstore Tut 1\nquit\n");
        EXPECT_EQ(first->Wait(), 0) << c.name;
        const std::vector<std::string> said = OurLines(first->Errors());
        ASSERT_EQ(said.size(), 1u) << c.name << "\n" << first->Errors();
        EXPECT_NE(said[0].find("removed or replaced while the game ran"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("saves nothing more"), std::string::npos) << said[0];
        EXPECT_EQ(StoredBest(data), 900) << c.name;
    }
}

// The same refusal is tried with names inside the folder, other names for its files and a link to
// the folder, for two writers: a refused screenshot ends the running game with status 1, while a
// refused --trace is turned down as a bad command line with status 2.
TEST(Writers, NoScreenshotOrTraceReplacesAFileOfTheDataFolderOrTheScript) {
    TempFolder root("writers");
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 990);
    std::ofstream(data / "games.txt") << "corvella-games 1\nend 0\n";
    const fs::path hardLink = root.path / "hard-link.png";
    // A hard link has no target path to resolve: comparing folders by name would place it outside,
    // though writing through it changes the store's own bytes.
    fs::create_hard_link(data / KeyValueStore::kFileName, hardLink);
    const fs::path softLink = root.path / "soft-link.png";
    fs::create_symlink(data / "games.txt", softLink);
    fs::create_directories(root.path / "elsewhere");
    const fs::path bound = root.path / "elsewhere" / "data-again";
    fs::create_directory_symlink(data, bound);
    const std::string storeBefore = Contents(data / KeyValueStore::kFileName);

    // new.png does not exist, so the refusal has to come from where the path leads and not from
    // finding a file there.
    const std::vector<fs::path> targets = {data / KeyValueStore::kFileName,
                                           data / "games.txt",
                                           data / FolderLock::kFileName,
                                           data / "new.png",
                                           hardLink,
                                           softLink,
                                           bound / "store.txt"};
    for (const fs::path& target : targets) {
        ChildProcess game(GameArgs(data));
        game.Send("screenshot " + target.string() + "\n");
        EXPECT_EQ(game.Wait(), 1) << target;
        const std::vector<std::string> said = OurLines(game.Errors());
        ASSERT_EQ(said.size(), 1u) << game.Errors();
        EXPECT_NE(said[0].find("is in the data folder"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("give screenshot a file outside it"), std::string::npos) << said[0];
    }
    for (const fs::path& target : targets) {
        ChildProcess game(
            {"--headless", "--script", "-", "--trace", target.string(), "--data-dir", data.string()});
        game.Send("quit\n");
        EXPECT_EQ(game.Wait(), 2) << target;
        const std::vector<std::string> said = OurLines(game.Errors());
        ASSERT_EQ(said.size(), 1u) << game.Errors();
        EXPECT_NE(said[0].find("is in the data folder"), std::string::npos) << said[0];
    }
    // The script on standard input, named through the descriptor it is read from.
    const fs::path script = root.path / "script.txt";
    std::ofstream(script) << "frames 1\nquit\n";
    // The shell opens script.txt as standard input before exec, so /proc/self/fd/0 leads back to
    // the script. Opening that as the trace would truncate the commands still to be read. Inside
    // the -c text, $0 is the game, $1 the data folder and $2 the script.
    ChildProcess viaFd(
        "/bin/sh",
        {"-c",
         std::string("exec \"$0\" --headless --script - --trace /proc/self/fd/0 --data-dir \"$1\" < \"$2\""),
         CORVELLA_BINARY, data.string(), script.string()},
        {});
    EXPECT_EQ(viaFd.Wait(), 2);
    const std::vector<std::string> said = OurLines(viaFd.Errors());
    ASSERT_EQ(said.size(), 1u) << viaFd.Errors();
    EXPECT_NE(said[0].find("is the script itself"), std::string::npos) << said[0];
    EXPECT_EQ(Contents(script), "frames 1\nquit\n");

    EXPECT_EQ(Contents(data / KeyValueStore::kFileName), storeBefore);
    EXPECT_EQ(Contents(data / "games.txt"), "corvella-games 1\nend 0\n");
    EXPECT_EQ(Contents(data / FolderLock::kFileName), "");
    EXPECT_FALSE(fs::exists(data / "new.png"));
}

// A newly opened file gets the lowest free descriptor. With standard output closed, the lock file
// could become descriptor 1 and receive the trace; with standard input closed, it could become 0
// and be read as the script.
TEST(StandardStreams, ClosedOnesAreNeverTakenByTheLockFile) {
    TempFolder root("closedstreams");
    const fs::path data = root.path / "data";
    KeyValueStore(data).SetInt("HighScore", 40);
    const fs::path script = root.path / "script.txt";
    std::ofstream(script) << "store Tut 1\nquit\n";
    const fs::path bad = root.path / "bad.txt";
    std::ofstream(bad) << "bogus line\n";
    // The lock file is filled with a valid script as a telltale: if the game read its commands
    // from it, the stored best would turn from 40 into 5.
    std::ofstream(data / FolderLock::kFileName) << "store HighScore 5\nquit\n";
    struct Case {
        const char* redirect;
        const char* args;
        int status;
    };
    // In the arguments, $2 is the good script and $3 the bad one. The bad script must still end
    // with 2 when standard error is closed and its message has nowhere to go.
    const std::vector<Case> cases = {
        {">&-", "--script \"$2\" --trace -", 0},
        {"2>&-", "--script \"$3\"", 2},
        {"<&-", "--script -", 0},
        {"<&- >&- 2>&-", "--script - --trace -", 0},
    };
    for (const Case& c : cases) {
        // The last case, for example, becomes the game with --headless --data-dir "$1" --script -
        // --trace - and its three streams closed, as the shell applies the redirection before the
        // program starts.
        ChildProcess game(
            "/bin/sh",
            {"-c", std::string("exec \"$0\" --headless --data-dir \"$1\" ") + c.args + " " + c.redirect,
             CORVELLA_BINARY, data.string(), script.string(), bad.string()},
            {});
        EXPECT_EQ(game.Wait(), c.status) << c.redirect << " " << c.args << "\n" << game.Errors();
        EXPECT_EQ(Contents(data / FolderLock::kFileName), "store HighScore 5\nquit\n") << c.redirect;
        EXPECT_EQ(StoredBest(data), 40) << c.redirect;
    }
}
}  // namespace
