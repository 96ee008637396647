#pragma once

#include <filesystem>
#include <string>

/// The one check every writer that takes a path from outside makes before it writes: the
/// trace, `screenshot FILE`, the copy of a shared picture into the pictures folder. It keeps
/// them off the files the game keeps or reads: every file under the data folder (the store,
/// the games record, the lock, their backups, the pictures of shares) and the script being
/// run. A path is compared as the system resolves it (links, `..`, a folder reached twice) and
/// a file that exists by its device and inode, so a hard link, a `/proc/self/fd` name or a
/// bind mount of one of those files is refused as the file itself.
namespace WriteGuard {
/// Protects everything under `dataFolder` from now on (empty: nothing).
void ProtectFolder(const std::filesystem::path& dataFolder);
/// Protects the file `path` names, as it is now.
void ProtectFile(const std::filesystem::path& path);
/// Protects what descriptor `fd` is open on (a script on standard input).
void ProtectDescriptor(int fd);
/// Forgets everything protected (the end of a run).
void Clear();

/// Empty when `target` may be written; otherwise why not, in words that follow a name:
/// "is in the data folder '…', whose files it would overwrite" or "is the script itself".
std::string Refusal(const std::filesystem::path& target);
}  // namespace WriteGuard
