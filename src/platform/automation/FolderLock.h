#pragma once

#include <filesystem>
#include <string>

/// An exclusive lock on a data folder, held from Acquire to destruction: an `flock` on the
/// folder's lock file, which the system drops when the process ends in any way, kill -9
/// included. Two instances of the game on one folder would each write their own copy of the
/// values over the other's; the one that does not get the lock keeps its values in memory.
class FolderLock {
public:
    static constexpr const char* kFileName = "corvella.lock";

    enum class Outcome {
        Held,
        /// Another process holds the folder.
        Taken,
        /// No lock file can be made (a read-only folder): nothing can be written there either.
        Unavailable,
    };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    /// Tries once, without waiting; `error` says why when the outcome is Unavailable.
    Outcome Acquire(const std::filesystem::path& folder, std::string* error = nullptr);
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};
