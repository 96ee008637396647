/*
 * Tests the store of named integers that is kept as one text file in a folder. A test writes
 * through one KeyValueStore and opens another on the same folder, because only a second object
 * shows what really reached the disk. SetInt tells whether a value was accepted,
 * LastWriteSucceeded whether it was saved, and BackupPath whether an unreadable file was put aside
 * at loading. Further tests cover the size limits, read-only use, links, temporary file names, and
 * writers that fail or are killed part way, which run in a forked child process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "platform/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {
// A new folder for each test, removed with everything in it when the object goes. Stores on it
// should be declared after it, so that they end first.
class TempFolder {
public:
    TempFolder() {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/corvella-store-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        // One test takes away the right to write, and the entries of such a folder cannot be
        // deleted. The error codes keep a failed cleanup from throwing out of the destructor.
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Binary mode and the string's own length keep NUL bytes as given. The stream closes on return, so
// a store opened next sees all the data.
void WriteFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

int CountBackups(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().find(".bad-") != std::string::npos) ++n;
    }
    return n;
}
}  // namespace

TEST(KeyValueStore, AFreshFolderGivesTheDefaultsAndValuesSurviveAReload) {
    TempFolder dir;
    {
        KeyValueStore store(dir.path);
        EXPECT_EQ(store.GetInt("HighScore", 10), 10);
        EXPECT_FALSE(store.HasKey("HighScore"));
        EXPECT_TRUE(store.SetInt("HighScore", 120));
        EXPECT_TRUE(store.SetInt("Tut", 1));
        // The smallest int, written as a difference because 2147483648 itself does not fit in an
        // int.
        EXPECT_TRUE(store.SetInt("Neg", -2147483647 - 1));
        EXPECT_EQ(store.GetInt("HighScore", 10), 120);  // seen at once
        EXPECT_TRUE(store.LastWriteSucceeded());
    }
    // The first store is gone by now, so these values can only come from the file.
    KeyValueStore again(dir.path);
    EXPECT_EQ(again.GetInt("HighScore", 10), 120);
    EXPECT_EQ(again.GetInt("Tut", 0), 1);
    EXPECT_EQ(again.GetInt("Neg", 0), -2147483647 - 1);
    EXPECT_TRUE(again.BackupPath().empty());
}

TEST(KeyValueStore, RefusesKeysThatCouldBreakTheFile) {
    KeyValueStore store;
    // An entry is one line holding a key, a space and a value. A key with a line feed, such as
    // "line\nfeed", would be read back as two lines, and one with a space as too many words.
    for (const char* bad : {"", "two words", "line\nfeed", "tab\there"}) {
        EXPECT_FALSE(store.SetInt(bad, 1)) << bad;
    }
    EXPECT_FALSE(store.SetInt(std::string(KeyValueStore::kMaxKeyLength + 1, 'k'), 1));
    // The word of the end line: written among the entries, it would end the file there.
    EXPECT_FALSE(store.SetInt(KeyValueStore::kEndWord, 1));
    EXPECT_TRUE(store.Values().empty());
    // Only the exact end word is refused, not a key that merely begins with it.
    EXPECT_TRUE(store.SetInt("ending", 1));
}

TEST(KeyValueStore, RefusesANewKeyThatWouldMakeTheFileLargerThanItsReaderTakes) {
    TempFolder dir;
    KeyValueStore store(dir.path);
    store.LimitFileBytes(64);
    EXPECT_TRUE(store.SetInt("HighScore", 990));
    // The loop stops at the first refusal without counting it, so `added` is then the number of
    // the refused key. That is why the same name is put into `withOneMore` below, to show that
    // this very key would have passed the limit.
    int added = 0;
    while (store.SetInt("k" + std::to_string(added), 1)) ++added;
    const auto kept = store.Values();
    EXPECT_LE(KeyValueStore::SerializedSize(kept), 64u);
    auto withOneMore = kept;
    withOneMore["k" + std::to_string(added)] = 1;
    EXPECT_GT(KeyValueStore::SerializedSize(withOneMore), 64u);
    // A refused write changes nothing; a key already there may still change within the limit.
    EXPECT_FALSE(store.SetInt("another", 1));
    // The new value has 11 characters where 990 has 3, so the file would grow by 8 bytes. The 995
    // further down is as long as 990 and fits.
    EXPECT_FALSE(store.SetInt("HighScore", -2147483647 - 1));
    EXPECT_EQ(store.Values(), kept);
    EXPECT_TRUE(store.SetInt("HighScore", 995));
    EXPECT_EQ(KeyValueStore(dir.path).GetInt("HighScore", 10), 995);
}

TEST(KeyValueStore, ValuesFromOutsideLeaveTheGameRoomForItsOwnKeysToGrow) {
    TempFolder dir;
    KeyValueStore store(dir.path);
    store.LimitFileBytes(1024);
    ASSERT_TRUE(store.SetOutsideInt("HighScore", 90));
    // Fills the store up to the lower limit that holds for values from outside, which leaves the
    // rest of the 1024 bytes to the game's own keys.
    int added = 0;
    while (store.SetOutsideInt("k" + std::to_string(added), 1)) ++added;
    EXPECT_LE(KeyValueStore::SerializedSize(store.Values()), store.OutsideFileBytes());
    EXPECT_LT(store.OutsideFileBytes(), 1024u);
    // From outside, not even a value already there may grow now; the game's own may, and it
    // may add its keys, up to the file's real limit.
    EXPECT_FALSE(store.SetOutsideInt("HighScore", -2147483647 - 1));
    EXPECT_TRUE(store.SetInt("HighScore", 750));
    EXPECT_TRUE(store.SetInt("IsSoundEnabled", 1));
    EXPECT_EQ(KeyValueStore(dir.path).GetInt("HighScore", 0), 750);
    // Two refusals follow, the one that ends the loop and the one for the long key, yet a single
    // line is expected: the first refusal is reported, the second stays quiet.
    testing::internal::CaptureStderr();
    while (store.SetInt("game" + std::to_string(added), 1)) ++added;
    EXPECT_FALSE(store.SetInt(std::string(60, 'x'), 1));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LE(KeyValueStore::SerializedSize(store.Values()), 1024u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("corvella: cannot store game"), std::string::npos) << said;
    EXPECT_NE(said.find("would pass 1024 bytes"), std::string::npos) << said;
}

TEST(KeyValueStore, AStoreFilledToTheRealLimitReadsBackWhole) {
    KeyValueStore full;
    // Long keys and values of 11 characters reach the limit with fewer entries. The loop ends when
    // SetInt refuses a key, and long before the subtraction could leave the range of int.
    for (int i = 0; full.SetInt("key-" + std::to_string(i) + std::string(50, 'x'), -1000000000 - i); ++i) {
    }
    EXPECT_LE(KeyValueStore::SerializedSize(full.Values()), KeyValueStore::kMaxFileBytes);
    TempFolder dir;
    // Writes the whole file in one go, so that reading it back does not depend on thousands of
    // separate saves.
    ASSERT_TRUE(SafeFile::WriteAtomically(dir.path / KeyValueStore::kFileName,
                                          KeyValueStore::Serialize(full.Values())));
    KeyValueStore again(dir.path);
    // No backup means the reader took the file; had its limit been tighter than the writer's, the
    // file would have been put aside.
    EXPECT_TRUE(again.BackupPath().empty());
    EXPECT_EQ(again.Values(), full.Values());
}

TEST(KeyValueStore, ReadOnlyLoadsTheValuesAndNeverWritesOrMovesTheFile) {
    TempFolder dir;
    { KeyValueStore(dir.path).SetInt("HighScore", 70); }
    const fs::path file = dir.path / KeyValueStore::kFileName;
    const std::string before = SafeFile::ReadAll(file, 1 << 20).value();
    {
        KeyValueStore store(dir.path, FolderAccess::ReadOnly);
        EXPECT_EQ(store.GetInt("HighScore", 10), 70);
        // Accepted in memory only, so true here says nothing about the disk.
        EXPECT_TRUE(store.SetInt("HighScore", 100));
        EXPECT_EQ(store.GetInt("HighScore", 10), 100);
    }
    EXPECT_EQ(SafeFile::ReadAll(file, 1 << 20).value(), before);

    // With write access this file would be renamed and kept as a backup; read-only use has to
    // leave even that undone and just say so.
    WriteFile(file, "not a store\n");
    testing::internal::CaptureStderr();
    KeyValueStore store(dir.path, FolderAccess::ReadOnly);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.BackupPath().empty());
    EXPECT_EQ(CountBackups(dir.path), 0);
    EXPECT_EQ(SafeFile::ReadAll(file, 1 << 20).value(), "not a store\n");
    EXPECT_NE(err.find("leaving it untouched"), std::string::npos) << err;
}

TEST(KeyValueStore, AStoreThatIsALinkIsWrittenThroughToItsFile) {
    TempFolder dir;
    fs::create_directories(dir.path / "synced");
    const fs::path real = dir.path / "synced" / "corvella-store.txt";
    WriteFile(real, KeyValueStore::Serialize({{"HighScore", 400}}));
    const fs::path link = dir.path / "data" / KeyValueStore::kFileName;
    fs::create_directories(link.parent_path());
    // The relative target counts from the link's own folder, `data`, and not from the directory
    // the test runs in.
    fs::create_symlink("../synced/corvella-store.txt", link);
    {
        KeyValueStore store(link.parent_path());
        EXPECT_EQ(store.GetInt("HighScore", 10), 400);
        EXPECT_TRUE(store.SetInt("HighScore", 500));
        EXPECT_TRUE(store.LastWriteSucceeded());
    }
    // Renaming a new file over the link would have replaced it with a plain file and left the real
    // one at 400.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(KeyValueStore::Parse(SafeFile::ReadAll(real, 1 << 20).value())->at("HighScore"), 500);
    EXPECT_EQ(KeyValueStore(link.parent_path()).GetInt("HighScore", 10), 500);
}

TEST(KeyValueStore, TemporaryFilesGetFreshUnpredictableNamesAndAPlantedLinkIsNeverFollowed) {
    TempFolder dir;
    const fs::path victim = dir.path / "victim.txt";
    WriteFile(victim, "precious\n");
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    // Links planted at the names a writer would once have used: the process id.
    for (const std::string& suffix : {std::to_string(::getpid()), std::string("XXXXXX")}) {
        // The links lead to `victim`, so a writer that opened one of these names would overwrite
        // that file. The second suffix is a mkstemp template that was never filled in.
        fs::create_symlink(victim, data / (std::string(KeyValueStore::kFileName) + ".tmp-" + suffix));
    }
    // Non-blocking, so the read loop below ends once the events run out instead of waiting for
    // more. The watch begins after the links are planted, which keeps them out of the count.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // A file renamed into place raises a different event, so IN_CREATE reports the temporary files
    // and not the finished store.
    ASSERT_GE(::inotify_add_watch(watch, data.c_str(), IN_CREATE), 0);
    {
        KeyValueStore store(data);
        for (int v = 1; v <= 3; ++v) ASSERT_TRUE(store.SetInt("HighScore", v));
    }
    std::set<std::string> created;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0) created.insert(e->name);
            // Events vary in size: the name follows the fixed part, and `len` counts its padding
            // too.
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    // A set drops repeated names, so three writes give three entries only if no name was used
    // twice.
    EXPECT_EQ(created.size(), 3u) << "each write makes a temporary file of its own";
    for (const std::string& name : created) {
        EXPECT_EQ(name.rfind(std::string(KeyValueStore::kFileName) + ".tmp-", 0), 0u) << name;
        EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    }
    EXPECT_EQ(SafeFile::ReadAll(victim, 100).value(), "precious\n");
    EXPECT_EQ(KeyValueStore(data).GetInt("HighScore", 0), 3);
}

TEST(KeyValueStore, EachKindOfUnreadableFileIsKeptAsideAndTheDefaultsLoad) {
    const std::string good = KeyValueStore::Serialize({{"HighScore", 50}});
    struct Case {
        const char* what;
        std::string data;
    };
    // Each sample breaks one rule. The NUL sample passes its length, 36, because the string would
    // otherwise end at the NUL; 2147483648 is one more than an int holds; "count mismatch" has one
    // entry where its end line says 2.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 4)},
        {"NUL bytes", std::string("corvella-store 1\nHigh\0Score 5\nend 1\n", 36)},
        {"not the format", "{\"HighScore\": 50}\n"},
        {"value outside 32 bits", "corvella-store 1\nHighScore 2147483648\nend 1\n"},
        {"count mismatch", "corvella-store 1\nHighScore 5\nend 2\n"},
        {"a key twice", "corvella-store 1\nA 1\nA 2\nend 2\n"},
        {"huge", std::string(KeyValueStore::kMaxFileBytes + 10, 'x')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const fs::path file = dir.path / KeyValueStore::kFileName;
        WriteFile(file, c.data);
        KeyValueStore store(dir.path);
        // The file counts as a whole or not at all: the mismatch sample holds a readable
        // "HighScore 5", and still the default 10 comes back.
        EXPECT_EQ(store.GetInt("HighScore", 10), 10) << c.what;
        ASSERT_FALSE(store.BackupPath().empty()) << c.what;
        // The bound has to be above kMaxFileBytes + 10, or the backup of the "huge" sample could
        // not be read for comparison.
        EXPECT_EQ(SafeFile::ReadAll(store.BackupPath(), 1u << 22).value_or("?"), c.data) << c.what;
        EXPECT_EQ(CountBackups(dir.path), 1) << c.what;
        store.SetInt("HighScore", 20);  // the game goes on and saves anew
        EXPECT_EQ(KeyValueStore(dir.path).GetInt("HighScore", 10), 20) << c.what;
    }
}

TEST(KeyValueStore, AFolderThatCannotBeWrittenKeepsValuesInMemoryAndTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder dir;
    { KeyValueStore(dir.path).SetInt("HighScore", 70); }
    // Files in the folder can still be opened and read, but none can be created or renamed there,
    // so loading works and saving fails.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    KeyValueStore store(dir.path);
    // True because the value was accepted; the failed save shows only in LastWriteSucceeded.
    EXPECT_TRUE(store.SetInt("HighScore", 80));
    EXPECT_FALSE(store.LastWriteSucceeded());
    EXPECT_EQ(store.GetInt("HighScore", 10), 80);
    fs::permissions(dir.path, fs::perms::owner_all);
    EXPECT_EQ(KeyValueStore(dir.path).GetInt("HighScore", 10), 70);
}

TEST(KeyValueStore, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder dir;
    { KeyValueStore(dir.path).SetInt("HighScore", 70); }
    const fs::path file = dir.path / KeyValueStore::kFileName;
    // A child process whose files may not grow past a few bytes fails its writes as a full
    // disk would; it tells what the store said through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes are fewer than the first line of a store file. Past the limit the system
        // sends SIGXFSZ, which would end the process; with the signal ignored, the write returns
        // an error instead. The limit is set in the child so that the test process keeps its own.
        const rlimit tiny{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        KeyValueStore store(dir.path);
        const bool set = store.SetInt("HighScore", 90);
        ::_exit(set && !store.LastWriteSucceeded() && store.GetInt("HighScore", 0) == 90 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // The exit status means something only if the child ended by itself, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as expected";
    EXPECT_EQ(KeyValueStore::Parse(SafeFile::ReadAll(file, 1 << 20).value())->at("HighScore"), 70);
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename().string().find(SafeFile::kTempMarker), std::string::npos)
            << entry.path();
    }
}

// A writer killed at random moments never leaves an unreadable file or loses a value whose
// write had returned.
TEST(KeyValueStore, AWriterKilledAtRandomMomentsNeverLeavesABrokenFile) {
    TempFolder dir;
    // The fixed seed repeats the same confirmation counts on every run; the exact moment of each
    // kill still depends on scheduling.
    std::mt19937 rng(1234);
    int lastConfirmed = -1;
    for (int round = 0; round < 25; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            KeyValueStore store(dir.path);
            // Carries on from the value on disk, so `n` keeps rising from round to round and can
            // be compared with a value confirmed in an earlier one.
            for (int v = store.GetInt("n", 0) + 1;; ++v) {
                store.SetInt("n", v);
                store.SetInt("pad" + std::to_string(v % 7), v);
                // Sent after both SetInt calls have returned, so a number that arrives in the pipe
                // stands for a finished write.
                if (::write(pipeFds[1], &v, sizeof v) != static_cast<ssize_t>(sizeof v)) ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        const int confirmations = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < confirmations; ++i) {
            int v = 0;
            // The parent has closed its own writing end, so a child that died early gives a short
            // read and a failed check, not an endless wait.
            ASSERT_EQ(::read(pipeFds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
            lastConfirmed = v;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(pipeFds[0]);

        KeyValueStore store(dir.path);
        ASSERT_TRUE(store.BackupPath().empty()) << "round " << round << " left an unreadable file";
        // At least, not equal: the child may save more values between the last confirmation read
        // here and the kill.
        ASSERT_GE(store.GetInt("n", 0), lastConfirmed) << "round " << round << " lost a confirmed value";
    }
    // What the killed writers left behind goes at the next start, and only that.
    SafeFile::RemoveStaleTemporaries(dir.path, {KeyValueStore::kFileName});
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename(), KeyValueStore::kFileName);
    }
}
