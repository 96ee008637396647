#include "platform/SafeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kMaxTempSuffix = 16;
// Backups of one second: `NAME.bad-STAMP`, then `-2` to `-999`.
constexpr int kMaxBackupsPerSecond = 1000;

const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// The paths of a write, kept per thread so that a write (the store's, once a level) makes no
// new strings once they have grown to its paths' lengths.
struct WritePaths {
    std::string target, temp, folder;
};
thread_local WritePaths paths;

/// Sets `target` to the file a chain of links from `path` ends at; `path` itself when it is
/// no link. False with `error` set when the chain is too long to be followed.
bool FollowLinks(const fs::path& path, std::string& target, std::string* error) {
    target.assign(path.native());
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const fs::path here(target);
        const fs::path next = fs::read_symlink(here, ec);
        if (ec) return true;  // gone meanwhile: written as a plain file
        target = (next.is_absolute() ? next : here.parent_path() / next).native();
    }
    if (error) *error = "'" + target + "' ends a chain of too many symbolic links";
    return false;
}

/// The folder holding `target` (as fs::path::parent_path gives it, "." for a bare name).
void FolderOf(const std::string& target, std::string& folder) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        folder.assign(".");
        return;
    }
    std::size_t end = slash;
    while (end > 0 && target[end - 1] == '/') --end;  // "a//b" is in "a"
    folder.assign(target, 0, end == 0 ? 1 : end);     // "/b" is in "/"
}

/// Creates the temporary file next to `target`; -1 with errno set when it cannot.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    tempPath.assign(target);
    tempPath.append(SafeFile::kTempMarker);
    tempPath.append("XXXXXX");
    // mkostemp opens with O_CREAT | O_EXCL under a random name: nothing planted there, link
    // or file, is ever opened in its place. It fills in the X's where they are.
    return ::mkostemp(tempPath.data(), O_CLOEXEC);
}
}  // namespace

namespace SafeFile {
bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool WriteAtomically(const fs::path& path, std::string_view data, std::string* error, WriteOptions options) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::string& target = paths.target;
    if (options.followLinks) {
        if (!FollowLinks(path, target, error)) return false;
    } else {
        target.assign(path.native());
    }
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        if (error)
            *error =
                "'" + target + "' is " + KindOf(existing.st_mode) + ", not a regular file; left as it is";
        return false;
    }
    std::string& folder = paths.folder;
    FolderOf(target, folder);
    std::string& temp = paths.temp;
    int fd = CreateTemporary(target, temp);
    if (fd < 0 && errno == ENOENT && options.makeFolder) {
        std::error_code ec;
        fs::create_directories(fs::path(folder), ec);
        fd = CreateTemporary(target, temp);
    }
    if (fd < 0) return fail("cannot create a temporary file");
    auto abandon = [&](const char* what) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail(what);
    };
    // A file written through keeps the permissions it had; a new one is readable by all.
    if (::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644) != 0)
        return abandon("cannot set the temporary file's mode");
    if (!WriteFully(fd, data) || ::fsync(fd) != 0) return abandon("cannot write the temporary file");
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot close the temporary file");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot rename the temporary file into place");
    }
    // Flush the folder so that the rename itself survives a power cut.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> ReadAll(const fs::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return data;
}

fs::path KeepAside(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The rename never replaces a backup (RENAME_NOREPLACE), so a name taken meanwhile is
    // passed over too; with every name of this second taken, nothing is moved.
    for (int i = 1; i < kMaxBackupsPerSecond; ++i) {
        const fs::path target =
            fs::path(path.string() + ".bad-" + stamp + (i == 1 ? std::string() : "-" + std::to_string(i)));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno != EEXIST) return {};
    }
    return {};
}

int RemoveStaleTemporaries(const fs::path& folder, const std::vector<std::string>& ownNames) {
    auto own = [&](std::string_view name) {
        for (const std::string& n : ownNames) {
            if (name == n) return true;
            if (!n.empty() && n.front() == '.' && name.size() > n.size() && name.ends_with(n)) return true;
        }
        return false;
    };
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t marker = name.rfind(kTempMarker);
        if (marker == std::string::npos || marker == 0 || !own(std::string_view(name).substr(0, marker)))
            continue;
        const std::string_view suffix = std::string_view(name).substr(marker + kTempMarker.size());
        if (suffix.empty() || suffix.size() > kMaxTempSuffix) continue;
        bool plain = true;
        for (char c : suffix) plain = plain && std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (!plain) continue;
        std::error_code kindError;
        const fs::file_type kind = it->symlink_status(kindError).type();
        if (kindError || (kind != fs::file_type::regular && kind != fs::file_type::symlink)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}
}  // namespace SafeFile
