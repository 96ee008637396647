/*
 * Takes an flock on a file inside the data folder and later checks that it still means something.
 * Acquire stores its two descriptors only once the lock is granted, so a failed attempt leaves the
 * object unchanged. StillHeld compares those descriptors with what the paths name now, and calls
 * Release at the first mismatch. An `fd` of 0 or more marks the lock as held.
 */
#include "platform/automation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {
// Inode numbers are unique only within one device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

FolderLock::~FolderLock() {
    Release();
}

// Closing the file gives up its flock, and the lock file itself stays on disk. The reset to -1
// makes a second call harmless, as when the destructor follows a failed StillHeld.
void FolderLock::Release() {
    if (fd >= 0) ::close(fd);
    if (dirFd >= 0) ::close(dirFd);
    fd = -1;
    dirFd = -1;
}

FolderLock::Outcome FolderLock::Acquire(const std::filesystem::path& where, std::string* error) {
    // Opening the file again would make a second, separate flock owner, which our own lock would
    // turn away.
    if (fd >= 0) return Outcome::Held;
    const std::filesystem::path file = where / kFileName;
    auto unavailable = [&](const std::string& what, int saved) {
        if (error) *error = what + ": " + std::strerror(saved);
        return Outcome::Unavailable;
    };
    const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return unavailable("cannot open the folder " + where.string(), errno);
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps a FIFO under this
    // name from stalling the open.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int f = ::openat(dir, kFileName, O_RDWR | O_CREAT | kFlags, 0644);
    int saved = errno;
    // A read-only folder may still have its lock file: an flock needs no write access.
    if (f < 0 && saved != ELOOP) {
        // If the first open gave EACCES and this one gives ENOENT, `saved` stays EACCES.
        f = ::openat(dir, kFileName, O_RDONLY | kFlags);
        // No lock file at all: why it could not be made is what tells.
        if (f < 0 && errno != ENOENT) saved = errno;
    }
    if (f < 0) {
        ::close(dir);
        return unavailable(
            "cannot open " + file.string() +
                (saved == ELOOP ? " (it is a symbolic link, which the game never follows)" : ""),
            saved);
    }
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the very one that gets locked.
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        ::close(dir);
        if (error) *error = file.string() + " is not a plain file";
        return Outcome::Unavailable;
    }
    int locked = 0;
    do {
        locked = ::flock(f, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Kept before the closes, which may change errno.
        const int why = errno;
        ::close(f);
        ::close(dir);
        if (why == EWOULDBLOCK) return Outcome::Taken;
        return unavailable("cannot lock " + file.string(), why);
    }
    folder = where;
    dirFd = dir;
    fd = f;
    return Outcome::Held;
}

bool FolderLock::StillHeld() {
    if (fd < 0) return false;
    struct stat lockedDir {
    }, namedDir{}, lockedFile{}, namedFile{};
    // lstat does not follow a link, so one put in the lock file's place fails the comparison. A
    // deleted file has no links left, even while it is open here.
    const bool same = ::fstat(dirFd, &lockedDir) == 0 && ::stat(folder.c_str(), &namedDir) == 0 &&
                      SameFile(lockedDir, namedDir) && ::fstat(fd, &lockedFile) == 0 &&
                      lockedFile.st_nlink > 0 && ::lstat((folder / kFileName).c_str(), &namedFile) == 0 &&
                      SameFile(lockedFile, namedFile);
    if (same) return true;
    std::cerr << "corvella: the data folder '" << folder.string()
              << "' or its lock was removed or replaced while the game ran; another corvella may use it "
                 "now, so this run saves nothing more\n";
    Release();
    return false;
}
