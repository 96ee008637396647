#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SafeFile.h"

/// Integers by key, kept in memory and written as a whole to one file in the data folder on
/// every change, atomically (see SafeFile::WriteAtomically; a store file that is a symbolic
/// link is written through to the file it names). A file that cannot be read is renamed aside
/// as a dated backup and the store starts empty; a folder that cannot be written keeps the
/// values in memory. Problems are said once each, in one line on stderr.
class KeyValueStore {
public:
    static constexpr const char* kFileName = "store.txt";
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr std::size_t kMaxKeyLength = 64;
    /// Room in the file that values from outside may not take: the game's own keys are a
    /// handful of short lines, each of which may gain digits.
    static constexpr std::uintmax_t kGameReserveBytes = 4096;
    /// The word of the file's last line, which no key may be.
    static constexpr std::string_view kEndWord = "end";

    /// A store with no file: values live in memory only.
    KeyValueStore() = default;
    /// Opens the store of `folder`, loading its file if there is one. ReadOnly loads the
    /// values and never writes nor moves the file: changes then live in memory only.
    explicit KeyValueStore(std::filesystem::path folder, FolderAccess access = FolderAccess::ReadWrite);

    /// The stored value, or `fallback` when the key was never written.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback) const;
    bool HasKey(std::string_view key) const;
    /// Stores the value (visible to later gets at once) and writes the file. False, with
    /// nothing changed, when the key is not a valid key or when the file would grow larger
    /// than its reader takes (MaxFileBytes); that is said once, in one line on stderr.
    bool SetInt(std::string_view key, std::int32_t value);
    /// SetInt for a value that comes from outside the game (a script's `store`): the file may
    /// grow to MaxFileBytes less a reserve kept for the game's own keys, so that filling the
    /// store never keeps the game from saving its best score. Refused silently (the caller
    /// says why).
    bool SetOutsideInt(std::string_view key, std::int32_t value);
    /// The largest file SetOutsideInt lets the store grow to.
    std::uintmax_t OutsideFileBytes() const;
    const std::map<std::string, std::int32_t, std::less<>>& Values() const { return values; }

    /// 1 to kMaxKeyLength characters, no spaces or control characters, and not kEndWord.
    static bool IsValidKey(std::string_view key);
    /// The length of the file that Serialize makes of `values`.
    static std::uintmax_t SerializedSize(const std::map<std::string, std::int32_t, std::less<>>& values);
    /// Parses a store file's text; nullopt when it is not a well-formed store.
    static std::optional<std::map<std::string, std::int32_t, std::less<>>> Parse(std::string_view text);
    static std::string Serialize(const std::map<std::string, std::int32_t, std::less<>>& values);
    /// Serialize into `out`, reusing its storage.
    static void SerializeInto(const std::map<std::string, std::int32_t, std::less<>>& values,
                              std::string& out);

    /// Asked before each write of the file; once it says no, the store keeps its values in
    /// memory only.
    void SetWriteCheck(FolderWriteCheck check) { writeCheck = std::move(check); }

    const std::filesystem::path& FilePath() const { return file; }
    /// True after the last write reached the disk (or when there is no file).
    bool LastWriteSucceeded() const { return lastWriteOk; }
    /// The largest file SetInt lets the store grow to (kMaxFileBytes; tests and the fuzzer
    /// lower it to reach it quickly).
    std::uintmax_t MaxFileBytes() const { return maxFileBytes; }
    void LimitFileBytes(std::uintmax_t bytes) {
        maxFileBytes = bytes < kMaxFileBytes ? bytes : kMaxFileBytes;
    }
    /// Where an unreadable file was moved at load, empty if none was.
    const std::filesystem::path& BackupPath() const { return backup; }

private:
    void Load();
    bool WriteFile();
    bool Set(std::string_view key, std::int32_t value, std::uintmax_t limit);

    std::filesystem::path folder;
    std::filesystem::path file;
    std::filesystem::path backup;
    std::map<std::string, std::int32_t, std::less<>> values;
    /// The file's text as last written, kept so that a write makes no new string.
    std::string serialized;
    std::uintmax_t maxFileBytes = kMaxFileBytes;
    /// The length of the file the values make (SerializedSize, kept up to date by SetInt).
    std::uintmax_t fileBytes = SerializedSize({});
    FolderWriteCheck writeCheck;
    bool saves = true;
    bool lastWriteOk = true;
    bool toldWriteFailure = false;
    bool toldFull = false;
};
