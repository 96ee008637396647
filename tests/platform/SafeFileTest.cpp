/*
 * Exercises atomic file writing, the clean-up of leftover temporary files and the setting aside of
 * a file under a backup name, on a real file system. Each test builds its files in a fresh
 * temporary folder, calls SafeFile, then looks at what is on disk as well as at the returned value
 * or error text. The folder goes when its object leaves scope, so the tests share no files and may
 * run in any order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/SafeFile.h"

namespace fs = std::filesystem;

namespace {
// Owns one temporary folder: made on construction, removed with its contents on destruction.
// Declare it before anything that uses its path.
class Folder {
public:
    Folder() {
        // mkdtemp writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/corvella-safefile-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        // Links inside the folder are removed as links; what they name is not followed.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Replaces any existing content. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the next line can already read the file. The parent folder must exist.
void Write(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}
}  // namespace

TEST(SafeFile, RefusesATargetThatIsNotARegularFileAndLeavesItAsItIs) {
    struct Case {
        const char* kind;
        /// Makes the target; false when this machine cannot (a device needs root).
        std::function<bool(const fs::path& target, const fs::path& aside)> make;
        // Text the error message must contain, so that a refusal for some other reason does not
        // pass.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& t, const fs::path&) { return ::mkfifo(t.c_str(), 0644) == 0; },
         "a FIFO"},
        {"a folder", [](const fs::path& t, const fs::path&) { return fs::create_directory(t); }, "a folder"},
        {"a link",
         [](const fs::path& t, const fs::path& aside) {
             // The link gets a real file behind it, so a write that followed it would show up as
             // changed text.
             Write(aside, "kept\n");
             fs::create_symlink(aside, t);
             return true;
         },
         "a symbolic link"},
        // The same device as /dev/full, made in the test's own folder.
        {"a device",
         [](const fs::path& t, const fs::path&) {
             return ::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
         },
         "a device"},
    };
    for (const Case& c : cases) {
        // A new folder for each kind, so no target or leftover carries over to the next round.
        Folder dir;
        const fs::path target = dir.path / "shot.png";
        const fs::path aside = dir.path / "elsewhere.txt";
        if (!c.make(target, aside)) {
            std::cout << "cannot make " << c.kind << " here; skipped\n";
            // Skips this kind alone; the remaining ones are still checked.
            continue;
        }
        struct stat before {};
        // lstat describes the link itself; stat would describe the file behind it and miss a
        // replaced link.
        ASSERT_EQ(::lstat(target.c_str(), &before), 0);
        std::string error;
        EXPECT_FALSE(SafeFile::WriteAtomically(target, "picture", &error)) << c.kind;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.kind << " was replaced";
        // A rename over the target would put another inode under its name, even if the mode
        // happened to match.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.kind << " was replaced";
        // True just for the link case, the one that writes this file.
        if (fs::exists(aside)) {
            std::string text;
            std::getline(std::ifstream(aside), text);
            EXPECT_EQ(text, "kept") << "the file the link names was written";
        }
        // Only the target itself is left in the folder: no temporary file stays behind.
        for (const auto& e : fs::directory_iterator(dir.path)) {
            EXPECT_EQ(e.path().filename().string().find(SafeFile::kTempMarker), std::string::npos)
                << e.path();
        }
    }
}

TEST(SafeFile, WritesThroughALinkOnlyWhenAskedAndKeepsTheFilesMode) {
    Folder dir;
    const fs::path real = dir.path / "real.txt";
    Write(real, "old\n");
    // Owner-only access is set explicitly so that the mode check below has a distinct value to
    // find on the rewritten file.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = dir.path / "link.txt";
    // A relative link is resolved from the folder it lies in, not from the working directory.
    fs::create_symlink("real.txt", link);
    ASSERT_TRUE(SafeFile::WriteAtomically(link, "new\n", nullptr, {.followLinks = true}));
    EXPECT_TRUE(fs::is_symlink(link));
    std::string text;
    std::getline(std::ifstream(real), text);
    EXPECT_EQ(text, "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A loop of links is refused, not followed for ever.
    fs::create_symlink("b", dir.path / "a");
    // The second link closes the circle: a names b and b names a.
    fs::create_symlink("a", dir.path / "b");
    std::string error;
    EXPECT_FALSE(SafeFile::WriteAtomically(dir.path / "a", "x", &error, {.followLinks = true}));
    EXPECT_NE(error.find("too many symbolic links"), std::string::npos) << error;
}

// Writes keep their paths' storage from one write to the next: a long path after a short one,
// a short one after a long one, doubled slashes and a link into another folder all land in
// the right file and leave no temporary file behind.
TEST(SafeFile, SuccessiveWritesOfPathsOfManyShapesLandInTheirOwnFiles) {
    Folder dir;
    fs::create_directories(dir.path / "elsewhere");
    // The link's destination does not exist yet; the write through it has to create the file.
    fs::create_symlink("elsewhere/kept-under-a-much-longer-name.txt", dir.path / "l");
    struct Case {
        fs::path path;
        fs::path lands;  // the file written
    };
    // Order matters: lengths alternate between short and long so that text left from an earlier
    // path would spoil a later one. The folder "sub" is missing at first and depends on
    // makeFolder.
    const Case cases[] = {
        {dir.path / "a", dir.path / "a"},
        {dir.path / "sub" / "a-rather-longer-file-name-than-the-first.txt",
         dir.path / "sub" / "a-rather-longer-file-name-than-the-first.txt"},
        {fs::path(dir.path.string() + "//b"), dir.path / "b"},
        {dir.path / "l", dir.path / "elsewhere" / "kept-under-a-much-longer-name.txt"},
        {dir.path / "c", dir.path / "c"},
    };
    for (const Case& c : cases) {
        // The data contains the path, so each file's content shows which write produced it.
        const std::string data = "written to " + c.path.string() + "\n";
        std::string error;
        ASSERT_TRUE(
            SafeFile::WriteAtomically(c.path, data, &error, {.followLinks = true, .makeFolder = true}))
            << c.path << ": " << error;
        std::ifstream in(c.lands, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(read, data) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "l"));
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename().string().find(SafeFile::kTempMarker), std::string::npos)
            << entry.path();
    }
}

TEST(SafeFile, MakesAFolderThatWentAwayAgainOnlyWhenAsked) {
    Folder dir;
    const fs::path gone = dir.path / "data" / "store.txt";
    std::string error;
    // The folder "data" does not exist, and without makeFolder the write must fail with the
    // system's own message for that.
    EXPECT_FALSE(SafeFile::WriteAtomically(gone, "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(SafeFile::WriteAtomically(gone, "x", &error, {.makeFolder = true})) << error;
    EXPECT_TRUE(fs::is_regular_file(gone));
}

TEST(SafeFile, RemovesOnlyTheTemporaryFilesOfKilledWriters) {
    Folder dir;
    const fs::path victim = dir.path / "victim.txt";
    Write(victim, "precious\n");
    const fs::path data = dir.path / "data";
    // A folder whose name fits the temporary pattern; it must survive because it is not a file.
    fs::create_directories(data / "store.txt.tmp-sub");
    const std::vector<std::string> stale = {"store.txt.tmp-4242", "games.txt.tmp-aB3xYz",
                                            "Screenshot.png.tmp-Q1w2E3"};
    for (const std::string& name : stale) Write(data / name, "half a file");
    // Cleaning up must delete this link and leave the file it names untouched.
    fs::create_symlink(victim, data / "store.txt.tmp-777");
    // A player's own file that happens to look like a temporary one is not the game's.
    const std::vector<std::string> kept = {
        "store.txt",         "notes.txt",      "store.txt.tmp-",
        "store.txt.tmp-a.b", ".tmp-123",       "store.txt.bad-20260101-101010",
        "notes.tmp-abcdef",  "png.tmp-abcdef", "store.txt.old.tmp-abcdef"};
    for (const std::string& name : kept) Write(data / name, "mine");

    // Four removals: the three stale files and the link. The first two entries match whole file
    // names, while ".png" matches by ending, as with Screenshot.png.
    EXPECT_EQ(SafeFile::RemoveStaleTemporaries(data, {"store.txt", "games.txt", ".png"}), 4);
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    EXPECT_FALSE(fs::is_symlink(data / "store.txt.tmp-777"));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::is_directory(data / "store.txt.tmp-sub"));
    std::string text;
    std::getline(std::ifstream(victim), text);
    EXPECT_EQ(text, "precious");
}

TEST(SafeFile, KeepsAFileAsideNeverOverABackupAndLeavesItWhenEveryNameIsTaken) {
    Folder dir;
    const fs::path store = dir.path / "store.txt";
    Write(store, "unreadable");
    // Every name of this second and of the next (the clock may pass a second meanwhile).
    std::vector<fs::path> backups;
    for (std::time_t at : {std::time(nullptr), std::time(nullptr) + 1}) {
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        for (int i = 1; i < 1000; ++i) {
            // The first name of a second has no number, the next ends in -2, and the last in -999,
            // which makes 999 names per second.
            backups.push_back(store.string() + ".bad-" + stamp + (i == 1 ? "" : "-" + std::to_string(i)));
            // Numbered content reveals a backup that was overwritten or swapped.
            Write(backups.back(), "backup " + std::to_string(i));
        }
    }
    // An empty path reports that no name was free; the store must then still be in place.
    EXPECT_TRUE(SafeFile::KeepAside(store).empty());
    EXPECT_TRUE(fs::exists(store));
    for (std::size_t i = 0; i < backups.size(); ++i) {
        std::string text;
        std::getline(std::ifstream(backups[i]), text);
        // Indexes 0 to 998 belong to the first second and 999 to 1997 to the next, so index 999
        // gives 999 % 999 + 1 = 1, the number written there.
        ASSERT_EQ(text, "backup " + std::to_string(i % 999 + 1)) << backups[i];
    }
    // One name free: the file goes there.
    fs::remove(backups[500]);
    // Both freed names end in -501, one under each second's stamp, so a free name exists whichever
    // of the two seconds the call falls in.
    fs::remove(backups[999 + 500]);
    const fs::path kept = SafeFile::KeepAside(store);
    EXPECT_TRUE(kept == backups[500] || kept == backups[999 + 500]) << kept;
    EXPECT_FALSE(fs::exists(store));
}
