#include "platform/automation/WriteGuard.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

struct Protected {
    FileId id;
    /// Said after the writer's name when a target is this file.
    std::string why;
};

// The files of the run; set at its start, on the main thread, before any writer runs.
fs::path dataFolder;
std::vector<Protected> files;

std::optional<FileId> IdOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

/// How many entries of the data folder are compared by inode at most: a folder of the game
/// holds a handful, and a folder of millions must not make a write slow.
constexpr int kMaxFolderEntries = 10000;

std::string InDataFolder() {
    return "is in the data folder '" + dataFolder.string() + "', whose files it would overwrite";
}
}  // namespace

namespace WriteGuard {
void ProtectFolder(const fs::path& folder) {
    dataFolder = folder;
}

void ProtectFile(const fs::path& path) {
    if (const auto id = IdOf(path)) files.push_back({*id, "is the script itself"});
}

void ProtectDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) files.push_back({{st.st_dev, st.st_ino}, "is the script itself"});
}

void Clear() {
    dataFolder.clear();
    files.clear();
}

std::string Refusal(const fs::path& target) {
    std::error_code ec;
    const std::optional<FileId> id = IdOf(target);
    if (id) {
        for (const Protected& p : files) {
            if (p.id == *id) return p.why;
        }
    }
    if (dataFolder.empty()) return {};
    const std::optional<FileId> folderId = IdOf(dataFolder);
    // By path: the target as the system resolves it, or any folder above it, is the data
    // folder (a link to it, `..` through it, a bind mount of it).
    const fs::path resolved = fs::weakly_canonical(fs::absolute(target, ec), ec);
    const fs::path data = fs::weakly_canonical(fs::absolute(dataFolder, ec), ec);
    const auto [dataEnd, unused] = std::mismatch(data.begin(), data.end(), resolved.begin(), resolved.end());
    if (dataEnd == data.end()) return InDataFolder();
    if (folderId) {
        for (fs::path above = resolved.parent_path(); !above.empty(); above = above.parent_path()) {
            if (IdOf(above) == folderId) return InDataFolder();
            if (above == above.root_path()) break;
        }
    }
    // By inode: a hard link elsewhere to one of the folder's files.
    if (id) {
        int seen = 0;
        for (fs::recursive_directory_iterator it(dataFolder, ec), end;
             !ec && it != end && seen < kMaxFolderEntries; it.increment(ec), ++seen) {
            if (IdOf(it->path()) == id) return InDataFolder();
        }
    }
    return {};
}
}  // namespace WriteGuard
