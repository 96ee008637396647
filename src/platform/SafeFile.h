#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Whether a run may write the files of its data folder: ReadOnly when another instance of
/// the game holds the folder, so that two instances never undo each other's writes.
enum class FolderAccess { ReadWrite, ReadOnly };

/// Asked before each write of a file of the data folder: false when the run may no longer
/// write there (the folder's lock was lost; the lock has said so), and the writer stops saving.
using FolderWriteCheck = std::function<bool()>;

/// Atomic whole-file writes and dated backups, shared by every file the game keeps.
namespace SafeFile {
/// Temporary files are named after their target: `store.txt` + kTempMarker + six random
/// characters.
inline constexpr std::string_view kTempMarker = ".tmp-";

struct WriteOptions {
    /// Write through a symbolic link to the file it names (a player's store kept elsewhere);
    /// otherwise a link is refused like any other target that is not a regular file.
    bool followLinks = false;
    /// Make the target's folder again when it has gone (deleted while the game runs).
    bool makeFolder = false;
};

/// Writes `data` to `path` through a temporary file in the same folder, created exclusively
/// under an unpredictable name without following links, flushed and renamed over the old
/// file, then flushes the folder. A target that exists and is not a regular file (a device,
/// a FIFO, a folder, a link unless followed) is refused and left alone. On failure the old
/// file is untouched and `error` says why in a few words.
bool WriteAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr,
                     WriteOptions options = {});
/// Writes all of `data` to `fd`, again after an interrupted write; false on any other failure.
bool WriteFully(int fd, std::string_view data);
/// Reads a whole file of at most `maxBytes`; nullopt if it cannot be read or is larger.
std::optional<std::string> ReadAll(const std::filesystem::path& path, std::uintmax_t maxBytes);
/// Renames `path` aside as `path` + ".bad-YYYYMMDD-HHMMSS" (plus "-2" to "-999" if taken),
/// never over an existing file; returns the new path, or an empty one if the rename failed or
/// every name was taken (the file then stays where it is).
std::filesystem::path KeepAside(const std::filesystem::path& path);
/// Removes the temporary files that writers killed before their rename left in `folder`
/// (files and links named `NAME.tmp-SUFFIX`, SUFFIX letters and digits) for the game's own
/// files only: NAME is one of `ownNames`, or ends with one of them that starts with a dot (an
/// extension, ".png"); a player's `notes.tmp-abcdef` stays. Returns how many were removed.
/// Only the run that holds the folder may call it: another's write may be under way.
int RemoveStaleTemporaries(const std::filesystem::path& folder, const std::vector<std::string>& ownNames);
}  // namespace SafeFile
