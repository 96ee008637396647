#pragma once

#include <filesystem>
#include <string>

/// An exclusive lock on a data folder, held from Acquire to destruction: an `flock` on the
/// folder's lock file, which the system drops when the process ends in any way, kill -9
/// included. Two instances of the game on one folder would each write their own copy of the
/// values over the other's; the one that does not get the lock keeps its values in memory.
///
/// The lock file is opened by the game itself inside the folder it opened first, never
/// through a symbolic link, and must be a plain file: a lock that is a link, that belongs to
/// another user who keeps it from us, or that cannot be made, is no lock, and the run saves
/// nothing. While it runs, the holder asks StillHeld before each write: a folder deleted or
/// replaced, or a lock file replaced, means another instance may hold the folder now.
class FolderLock {
public:
    static constexpr const char* kFileName = "corvella.lock";

    enum class Outcome {
        Held,
        /// Another process holds the folder.
        Taken,
        /// No lock can be had (a read-only folder, a lock file that is a link or is not ours
        /// to open): nothing may be written there either.
        Unavailable,
    };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    /// Tries once, without waiting; `error` says why when the outcome is Unavailable.
    Outcome Acquire(const std::filesystem::path& folder, std::string* error = nullptr);
    bool Held() const { return fd >= 0; }

    /// Whether the folder's path still names the folder locked and its lock file is still
    /// the one locked. The first time it is not, says so in one line on stderr and lets go:
    /// from then on it is false.
    bool StillHeld();

private:
    void Release();

    std::filesystem::path folder;
    int dirFd = -1;
    int fd = -1;
};
