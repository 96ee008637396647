#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// Integers by key, kept in memory and written as a whole to one file in the data folder on
/// every change, atomically (temporary file in the same folder, flushed, renamed over the
/// old one, folder flushed). A file that cannot be read is renamed aside as a dated backup
/// and the store starts empty; a folder that cannot be written keeps the values in memory.
/// Problems are said once each, in one line on stderr.
class KeyValueStore {
public:
    static constexpr const char* kFileName = "store.txt";
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr std::size_t kMaxKeyLength = 64;

    /// A store with no file: values live in memory only.
    KeyValueStore() = default;
    /// Opens the store of `folder`, loading its file if there is one.
    explicit KeyValueStore(std::filesystem::path folder);

    /// The stored value, or `fallback` when the key was never written.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback) const;
    bool HasKey(std::string_view key) const;
    /// Stores the value (visible to later gets at once) and writes the file. False when the
    /// key is not a valid key (empty, longer than kMaxKeyLength, spaces or control characters).
    bool SetInt(std::string_view key, std::int32_t value);
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values; }

    static bool IsValidKey(std::string_view key);
    /// Parses a store file's text; nullopt when it is not a well-formed store.
    static std::optional<std::map<std::string, std::int32_t, std::less<>>> Parse(std::string_view text);
    static std::string Serialize(const std::map<std::string, std::int32_t, std::less<>>& values);

    const std::filesystem::path& FilePath() const { return file; }
    /// True after the last write reached the disk (or when there is no file).
    bool LastWriteSucceeded() const { return lastWriteOk; }
    /// Where an unreadable file was moved at load, empty if none was.
    const std::filesystem::path& BackupPath() const { return backup; }

private:
    void Load();
    bool WriteFile();

    std::filesystem::path folder;
    std::filesystem::path file;
    std::filesystem::path backup;
    std::map<std::string, std::int32_t, std::less<>> values;
    bool lastWriteOk = true;
    bool toldWriteFailure = false;
};

/// Atomic whole-file writes and dated backups, shared by every file the game keeps.
namespace SafeFile {
/// Writes `data` to `path` through a temporary file in the same folder, flushed and renamed
/// over the old file, then flushes the folder. On failure the old file is untouched and
/// `error` says why.
bool WriteAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);
/// Reads a whole file of at most `maxBytes`; nullopt if it cannot be read or is larger.
std::optional<std::string> ReadAll(const std::filesystem::path& path, std::uintmax_t maxBytes);
/// Renames `path` aside as `path` + ".bad-YYYYMMDD-HHMMSS" (plus a counter if taken); returns
/// the new path, or an empty one if the rename failed.
std::filesystem::path KeepAside(const std::filesystem::path& path);
}  // namespace SafeFile
