#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Trace.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kHeader = "corvella-store 1";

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

bool ParseInt32(std::string_view text, std::int32_t& out) {
    if (text.empty() || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

namespace SafeFile {
bool WriteAtomically(const fs::path& path, std::string_view data, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const fs::path temp = fs::path(path.string() + ".tmp-" + std::to_string(::getpid()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create a temporary file");
    if (!WriteFully(fd, data) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot write the temporary file");
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot close the temporary file");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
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
}  // namespace SafeFile

KeyValueStore::KeyValueStore(fs::path dataFolder) : folder(std::move(dataFolder)), file(folder / kFileName) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    Load();
}

void KeyValueStore::Load() {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // a fresh installation: every key at its default
    const auto size = fs::file_size(file, ec);
    std::optional<std::string> text;
    const char* reason = "it is not a store file";
    if (ec) {
        reason = "its size cannot be read";
    } else if (size > kMaxFileBytes) {
        reason = "it is larger than a store can be";
    } else {
        text = SafeFile::ReadAll(file, kMaxFileBytes);
        if (!text) reason = "it cannot be read";
    }
    if (text) {
        if (auto parsed = Parse(*text)) {
            values = std::move(*parsed);
            return;
        }
    }
    backup = SafeFile::KeepAside(file);
    if (backup.empty()) {
        std::cerr << "corvella: the store " << file.string() << " is unreadable (" << reason
                  << ") and could not be moved aside; starting from the defaults and leaving it untouched\n";
        // Never overwrite a file we could not keep aside.
        lastWriteOk = false;
        toldWriteFailure = true;
        file.clear();
        return;
    }
    std::cerr << "corvella: the store " << file.string() << " is unreadable (" << reason << "); kept it as "
              << backup.string() << " and starting from the defaults\n";
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

bool KeyValueStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

bool KeyValueStore::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (!IsValidKey(key)) return false;
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    Trace::Write("store", [&](TraceEvent& e) { e.Field("key", key).Field("value", static_cast<long long>(value)); });
    if (!file.empty()) WriteFile();
    return true;
}

bool KeyValueStore::WriteFile() {
    std::string error;
    lastWriteOk = SafeFile::WriteAtomically(file, Serialize(values), &error);
    if (!lastWriteOk && !toldWriteFailure) {
        toldWriteFailure = true;
        std::cerr << "corvella: cannot save progress in " << folder.string() << " (" << error
                  << "); playing on with the values in memory\n";
    }
    return lastWriteOk;
}

std::string KeyValueStore::Serialize(const std::map<std::string, std::int32_t, std::less<>>& vals) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [k, v] : vals) {
        out += k;
        out += ' ';
        out += std::to_string(v);
        out += '\n';
    }
    out += "end " + std::to_string(vals.size()) + "\n";
    return out;
}

std::optional<std::map<std::string, std::int32_t, std::less<>>> KeyValueStore::Parse(std::string_view text) {
    if (text.size() > kMaxFileBytes || text.find('\0') != std::string_view::npos) return std::nullopt;
    std::map<std::string, std::int32_t, std::less<>> out;
    std::size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) return false;  // every line, the last included, ends in a line feed
        line = text.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHeader) return std::nullopt;
    while (nextLine(line)) {
        const std::size_t sp = line.find(' ');
        if (sp == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, sp);
        const std::string_view number = line.substr(sp + 1);
        if (key == "end") {
            std::int32_t count = 0;
            if (!ParseInt32(number, count) || count < 0 || static_cast<std::size_t>(count) != out.size()) {
                return std::nullopt;
            }
            if (pos != text.size()) return std::nullopt;  // nothing may follow the end line
            return out;
        }
        std::int32_t value = 0;
        if (!IsValidKey(key) || !ParseInt32(number, value)) return std::nullopt;
        if (!out.emplace(std::string(key), value).second) return std::nullopt;  // a key twice
    }
    return std::nullopt;  // no end line: truncated
}
