/*
 * Takes an exclusive flock on a file in the folder and keeps the open descriptor as the sign of
 * holding it. A descriptor is stored only once its lock is granted, so `fd` never stands for a
 * failed try.
 */
#include "platform/automation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);
}

FolderLock::Outcome FolderLock::Acquire(const std::filesystem::path& folder, std::string* error) {
    // A second open of the same file would be refused by our own lock.
    if (fd >= 0) return Outcome::Held;
    const std::filesystem::path file = folder / kFileName;
    // O_CLOEXEC keeps a launched program from inheriting the descriptor, and with it the lock. A
    // symbolic link in the file's place fails with ELOOP, which also rules out the second try.
    int f = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder may still have its lock file: an flock needs no write access.
    if (f < 0 && errno != ELOOP) f = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (f < 0) {
        if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    int locked = 0;
    do {
        locked = ::flock(f, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Closing may change errno, so it is read first.
        const int saved = errno;
        ::close(f);
        if (saved == EWOULDBLOCK) return Outcome::Taken;
        if (error) *error = "cannot lock " + file.string() + ": " + std::strerror(saved);
        return Outcome::Unavailable;
    }
    fd = f;
    return Outcome::Held;
}
