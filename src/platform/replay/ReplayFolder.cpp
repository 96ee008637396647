/*
 * Keeps recorded games as files in one folder, reaching them while recording through a descriptor
 * of that folder, so the file steps of a game stay in the same directory even if its path changes
 * meanwhile. A game goes through BeginGame, Append and then FinishGame or AbandonGame; an open
 * gameFd marks one in progress, and a failed write is remembered until FinishGame refuses to
 * publish the file. File names carry the state: the number gives the order of play, the extension
 * tells finished from unfinished. The static lookups work from a path alone and use none of a
 * recording's state.
 */
#include "platform/replay/ReplayFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/SafeFile.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kPrefix = "game-";
constexpr std::string_view kFinished = ".cvr";
constexpr std::string_view kUnfinished = ".part";

/// The game number of a file name of the ring, or nullopt for any other name.
std::optional<std::uint64_t> GameNumber(std::string_view name, bool* finished) {
    // "game-000012.cvr" loses its prefix and extension, leaving "000012", which is read as 12 with
    // `finished` true.
    if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    std::string_view extension;
    if (name.ends_with(kFinished)) {
        extension = kFinished;
    } else if (name.ends_with(kUnfinished)) {
        extension = kUnfinished;
    } else {
        return std::nullopt;
    }
    name.remove_suffix(extension.size());
    // Twelve digits keep n below 10^12, so the sum below cannot overflow. A longer name counts as
    // foreign and is therefore never pruned.
    if (name.empty() || name.size() > 12) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (finished) *finished = extension == kFinished;
    return n;
}

struct Entry {
    std::uint64_t number;
    std::string name;
    bool finished;
};

// Sorted by rising number. A folder that cannot be read gives an empty list, which callers cannot
// tell from a folder without games.
std::vector<Entry> ListGames(int dirFd) {
    std::vector<Entry> games;
    // Opening "." again gives a descriptor with its own reading position. closedir closes that one
    // and leaves the caller's open.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return games;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return games;
    }
    while (const dirent* e = ::readdir(dir)) {
        bool finished = false;
        if (const auto n = GameNumber(e->d_name, &finished)) games.push_back({*n, e->d_name, finished});
    }
    ::closedir(dir);
    // Compared as numbers because names stop sorting correctly beyond six digits: "game-1000000"
    // comes before "game-999999" as text.
    std::sort(games.begin(), games.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return games;
}

/// A path in quotes, appended piece by piece (GCC 12 warns falsely, -Wrestrict, on
/// "'" + string + "'" when optimising).
std::string Quoted(const fs::path& path) {
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders are
// still followed.
int OpenFolder(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
}  // namespace

ReplayFolder::~ReplayFolder() {
    AbandonGame();
    if (dirFd >= 0) ::close(dirFd);
}

std::string ReplayFolder::GameName(std::uint64_t sequence, std::string_view extension) {
    char digits[32];
    // Six digits is the least width, not the most: 7 gives "000007" and 1234567 stays whole.
    // GameNumber reads both.
    std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(sequence));
    return std::string(kPrefix) + digits + std::string(extension);
}

bool ReplayFolder::Open(const fs::path& dataFolder, std::string* error) {
    // The old descriptor goes first, so after any failure below dirFd is -1 and no stale folder
    // stays in use.
    if (dirFd >= 0) ::close(dirFd);
    dirFd = -1;
    data = dataFolder;
    folder = dataFolder / kFolderName;
    // The data folder itself may have gone while the game ran.
    if (::mkdir(dataFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot make the data folder " + Quoted(dataFolder) + ": " + std::strerror(errno);
        return false;
    }
    // EEXIST says only that something has this name. Whether it is a real folder is settled by
    // OpenFolder below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot make the replay folder " + Quoted(folder) + ": " + std::strerror(errno);
        return false;
    }
    dirFd = OpenFolder(folder);
    if (dirFd < 0) {
        // Saved before lstat, which may overwrite errno.
        const int why = errno;
        struct stat st {};
        const bool link = ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (error)
            *error =
                "the replay folder " + Quoted(folder) + " is " +
                (link ? std::string("a symbolic link") : std::string("not usable: ") + std::strerror(why)) +
                "; no replays are kept";
        return false;
    }
    return true;
}

// Unfinished games count too, so the number of a game cut short is not given out again while its
// file is there. With no games the result is 0 and the first game becomes 1.
std::uint64_t ReplayFolder::HighestGame() const {
    const std::vector<Entry> games = ListGames(dirFd);
    return games.empty() ? 0 : games.back().number;
}

bool ReplayFolder::BeginGame(std::uint64_t& sequence, std::string* error) {
    // Closes a game still open; otherwise its descriptor would be lost when gameFd is set below.
    AbandonGame();
    if (data.empty() || !Open(data, error)) return false;
    sequence = HighestGame() + 1;
    const std::string name = GameName(sequence, kUnfinished);
    gameFd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (gameFd < 0) {
        if (error) *error = "cannot make the replay " + Quoted(folder / name) + ": " + std::strerror(errno);
        return false;
    }
    gameSequence = sequence;
    gameFailed = false;
    gameErrno = 0;
    return true;
}

bool ReplayFolder::Append(std::string_view bytes, std::string* error) {
    // After one failed write nothing more is added, since later bytes would follow a gap and could
    // not be decoded.
    if (gameFd < 0 || gameFailed) return false;
    if (SafeFile::WriteFully(gameFd, bytes)) return true;
    gameFailed = true;
    // Taken at once, because building the message may change errno. FinishGame reports it again.
    gameErrno = errno;
    if (error)
        *error = "cannot write the replay " + Quoted(folder / GameName(gameSequence, kUnfinished)) + " (" +
                 std::strerror(gameErrno) + ")";
    return false;
}

void ReplayFolder::AbandonGame() {
    if (gameFd < 0) return;
    ::fsync(gameFd);
    ::close(gameFd);
    gameFd = -1;
}

bool ReplayFolder::FinishGame(bool best, std::string* error) {
    if (gameFd < 0) return false;
    const std::string part = GameName(gameSequence, kUnfinished);
    const std::string done = GameName(gameSequence, kFinished);
    // After a failed write fsync is skipped, so gameErrno still holds the write's reason and not a
    // later one.
    const bool synced = !gameFailed && ::fsync(gameFd) == 0;
    if (!gameFailed && !synced) gameErrno = errno;
    ::close(gameFd);
    // Cleared before the outcome is known: whichever way this returns, the game is over and a
    // second call gives false.
    gameFd = -1;
    if (!synced) {
        if (error)
            *error =
                "cannot write the replay " + Quoted(folder / part) + " (" + std::strerror(gameErrno) + ")";
        return false;
    }
    // The finished name is ours alone: anything else there (a link, a folder) is refused.
    struct stat st {};
    if (::fstatat(dirFd, done.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        if (error) *error = Quoted(folder / done) + " is not a regular file; the replay stays as " + part;
        return false;
    }
    if (::renameat(dirFd, part.c_str(), dirFd, done.c_str()) != 0) {
        if (error)
            *error = "cannot rename the replay to " + Quoted(folder / done) + ": " + std::strerror(errno);
        return false;
    }
    ::fsync(dirFd);
    // The game is already kept under its finished name here. A false result from now on means only
    // that the best game's copy failed.
    bool ok = true;
    if (best) {
        // Copied through a temporary file of its own and renamed over best.cvr.
        const int from = ::openat(dirFd, done.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        std::random_device random;
        // The name lacks the "game-" prefix, so ListGames passes over a leftover copy.
        const std::string temp = std::string(kBestName) + ".tmp-" + std::to_string(random() % 1000000);
        const int to = from < 0 ? -1
                                : ::openat(dirFd, temp.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        char chunk[64 * 1024];
        ssize_t n = 0;
        while (to >= 0 && ok && (n = ::read(from, chunk, sizeof chunk)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            ok = SafeFile::WriteFully(to, std::string_view(chunk, static_cast<std::size_t>(n)));
        }
        // Flushed before the rename, so that best.cvr does not come to name contents that have not
        // reached the disk.
        ok = ok && to >= 0 && ::fsync(to) == 0;
        if (to >= 0) ::close(to);
        if (from >= 0) ::close(from);
        struct stat bst {};
        if (ok && ::fstatat(dirFd, kBestName, &bst, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(bst.st_mode))
            ok = false;
        // The rename swaps the whole file at once: a reader finds either the old best game or the
        // new one, not half a copy.
        ok = ok && ::renameat(dirFd, temp.c_str(), dirFd, kBestName) == 0;
        if (!ok) {
            ::unlinkat(dirFd, temp.c_str(), 0);
            if (error) *error = "cannot keep the replay as the best game's " + Quoted(folder / kBestName);
        }
        ::fsync(dirFd);
    }
    PruneRing();
    return ok;
}

void ReplayFolder::PruneRing() {
    // Unfinished files take up places in the ring as well. With 22 files and a ring of 20, the two
    // lowest numbers go; if one cannot be deleted, the next oldest goes in its place.
    std::vector<Entry> games = ListGames(dirFd);
    // Oldest first, the game being written never among them.
    std::size_t count = games.size();
    for (const Entry& e : games) {
        if (count <= static_cast<std::size_t>(kRing)) break;
        if (gameFd >= 0 && e.number == gameSequence) continue;
        if (::unlinkat(dirFd, e.name.c_str(), 0) == 0) --count;
    }
    ::fsync(dirFd);
}

// Walks down from the highest number past unfinished files: with 7 finished and 8 cut short, the
// answer is game 7.
fs::path ReplayFolder::LastGame(const fs::path& dataFolder) {
    const fs::path dir = dataFolder / kFolderName;
    const int fd = OpenFolder(dir);
    if (fd < 0) return {};
    std::vector<Entry> games = ListGames(fd);
    ::close(fd);
    for (auto e = games.rbegin(); e != games.rend(); ++e) {
        if (e->finished) return dir / e->name;
    }
    return {};
}

fs::path ReplayFolder::BestGame(const fs::path& dataFolder) {
    const fs::path file = dataFolder / kFolderName / kBestName;
    struct stat st {};
    // lstat looks at the name itself, so a link called best.cvr counts as no best game.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return file;
}
