#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kMaxTempSuffix = 16;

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

const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

/// The file a chain of links ends at; `path` itself when it is no link. Empty with `error`
/// set when the chain is too long to be followed.
fs::path FollowLinks(fs::path path, std::string* error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) return path;  // gone meanwhile: written as a plain file
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    if (error) *error = "'" + path.string() + "' ends a chain of too many symbolic links";
    return {};
}

/// Creates the temporary file next to `target`; -1 with errno set when it cannot.
int CreateTemporary(const fs::path& target, std::string& tempPath) {
    tempPath = target.string() + std::string(SafeFile::kTempMarker) + "XXXXXX";
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL under a random name: nothing planted there, link
    // or file, is ever opened in its place.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    tempPath = name.data();
    return fd;
}
}  // namespace

namespace SafeFile {
bool WriteAtomically(const fs::path& path, std::string_view data, std::string* error, WriteOptions options) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    fs::path target = path;
    if (options.followLinks) {
        target = FollowLinks(path, error);
        if (target.empty()) return false;
    }
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        if (error)
            *error = "'" + target.string() + "' is " + KindOf(existing.st_mode) +
                     ", not a regular file; left as it is";
        return false;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp;
    int fd = CreateTemporary(target, temp);
    if (fd < 0 && errno == ENOENT && options.makeFolder) {
        std::error_code ec;
        fs::create_directories(folder, ec);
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
    fs::path target = fs::path(path.string() + ".bad-" + stamp);
    for (int i = 2; fs::exists(target) && i < 1000; ++i) {
        target = fs::path(path.string() + ".bad-" + stamp + "-" + std::to_string(i));
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    return ec ? fs::path() : target;
}

int RemoveStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t marker = name.rfind(kTempMarker);
        if (marker == std::string::npos || marker == 0) continue;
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
