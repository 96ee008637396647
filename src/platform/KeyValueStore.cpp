/*
 * Keeps named 32-bit integers in an in-memory map and mirrors them in one text file. Construction
 * loads that file through Parse, which accepts the whole text or nothing. Both setters go through
 * Set, which judges the key and the file's resulting length, changes the map and then has
 * WriteFile rewrite the whole file. The running length in fileBytes has to match what
 * SerializeInto would produce, because the limit is checked against it. Where the file must not be
 * written, the store goes on in memory.
 */
#include "platform/KeyValueStore.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform/Trace.h"
#include "platform/TraceEvents.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kHeader = "corvella-store 1";

// The whole text has to be one number: "12x" stops before the end and "2147483648" is out of
// range, so both fail. A leading minus is accepted.
bool ParseInt32(std::string_view text, std::int32_t& out) {
    if (text.empty() || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

// The parameter is moved into the member, so `folder` inside the initializer of `file` means the
// member, and the class has to declare folder before file. Load comes last because it reads file
// and saves and may clear either.
KeyValueStore::KeyValueStore(fs::path dataFolder, FolderAccess access)
    : folder(std::move(dataFolder)), file(folder / kFileName), saves(access == FolderAccess::ReadWrite) {
    std::error_code ec;
    if (saves) fs::create_directories(folder, ec);
    Load();
}

void KeyValueStore::Load() {
    std::error_code ec;
    // A missing file gives false with no error; an error means its existence is unknown.
    if (!fs::exists(file, ec)) {
        if (!ec) return;  // a fresh installation: every key at its default
        // A file that may hold values but cannot even be looked at is never written over.
        std::cerr << "corvella: the store " << file.string() << " cannot be looked at (" << ec.message()
                  << "); starting from the defaults and keeping the values in memory only\n";
        saves = false;
        return;
    }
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
            // Counted from the values, not taken from the file's size: "007" parses but would be
            // written back as "7", so the two lengths can differ.
            fileBytes = SerializedSize(values);
            return;
        }
    }
    if (!saves) {
        // The file belongs to the instance that holds the folder; it is not ours to move.
        std::cerr << "corvella: the store " << file.string() << " is unreadable (" << reason
                  << "); starting from the defaults and leaving it untouched\n";
        return;
    }
    backup = SafeFile::KeepAside(file);
    if (backup.empty()) {
        std::cerr << "corvella: the store " << file.string() << " is unreadable (" << reason
                  << ") and could not be moved aside; starting from the defaults and leaving it untouched\n";
        // Never overwrite a file we could not keep aside.
        lastWriteOk = false;
        toldWriteFailure = true;
        // saves is still true here; the empty path is what keeps Set from calling WriteFile.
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

bool KeyValueStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

// A key must survive the line format: a space would end it early, a line feed would split its
// line, and the end word would be taken for the closing line. The unsigned cast lets bytes from
// 0x80 up pass where char is signed.
bool KeyValueStore::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return key != kEndWord;
}

// Mirrors SerializeInto byte for byte, the header line taking 16 + 1 bytes. A change to the format
// has to be made here, there and in the arithmetic of Set.
std::uintmax_t KeyValueStore::SerializedSize(const std::map<std::string, std::int32_t, std::less<>>& vals) {
    std::uintmax_t bytes = kHeader.size() + 1;
    for (const auto& [k, v] : vals) bytes += k.size() + 1 + std::to_string(v).size() + 1;
    return bytes + kEndWord.size() + 1 + std::to_string(vals.size()).size() + 1;
}

bool KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (Set(key, value, maxFileBytes)) return true;
    if (IsValidKey(key) && !toldFull) {
        toldFull = true;
        std::cerr << "corvella: cannot store " << key << " = " << value << ": the store's file would pass "
                  << maxFileBytes << " bytes; playing on with the value in memory only\n";
    }
    return false;
}

bool KeyValueStore::SetOutsideInt(std::string_view key, std::int32_t value) {
    return Set(key, value, OutsideFileBytes());
}

// The reserve is capped at half the limit, so a small limit still leaves outside keys at least
// half of it: with a limit of 1000 and a reserve of 800, they may fill 500.
std::uintmax_t KeyValueStore::OutsideFileBytes() const {
    return maxFileBytes - std::min(kGameReserveBytes, maxFileBytes / 2);
}

// Returns false with map and file unchanged when the key is invalid or the limit would be passed.
// True means the value is in memory, even if writing it failed.
bool KeyValueStore::Set(std::string_view key, std::int32_t value, std::uintmax_t limit) {
    if (!IsValidKey(key)) return false;
    auto it = values.find(key);
    const bool added = it == values.end();
    const auto length = [](long long n) { return static_cast<std::uintmax_t>(std::to_string(n).size()); };
    // The file's new length, counted from the change alone: a store of many keys stays cheap.
    std::uintmax_t bytes = fileBytes + length(value);
    if (added) {
        // The 2 is the space and the line feed; the difference is the end line's count gaining a
        // digit. Adding "best" = 120 to 9 keys costs 3 + 4 + 2 + 1 = 10 bytes.
        bytes += key.size() + 2 + length(static_cast<long long>(values.size()) + 1) -
                 length(static_cast<long long>(values.size()));
    } else {
        bytes -= length(it->second);
    }
    // A file past the reader's limit would be set aside at the next start, best score and all.
    if (bytes > limit) return false;
    if (added) {
        values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    fileBytes = bytes;
    Trace::Write(TraceEvents::kStore,
                 [&](TraceEvent& e) { e.Field("key", key).Field("value", static_cast<long long>(value)); });
    if (saves && !file.empty()) WriteFile();
    return true;
}

bool KeyValueStore::WriteFile() {
    if (writeCheck && !writeCheck()) {
        // A refusal is final: with saves off, Set does not come here again. A failed write below
        // leaves saves on, so the next Set tries again.
        saves = false;
        lastWriteOk = false;
        return false;
    }
    std::string error;
    SerializeInto(values, serialized);
    lastWriteOk = SafeFile::WriteAtomically(file, serialized, &error, {.followLinks = true});
    if (!lastWriteOk && !toldWriteFailure) {
        toldWriteFailure = true;
        std::cerr << "corvella: cannot save progress in " << folder.string() << " (" << error
                  << "); playing on with the values in memory\n";
    }
    return lastWriteOk;
}

std::string KeyValueStore::Serialize(const std::map<std::string, std::int32_t, std::less<>>& vals) {
    std::string out;
    SerializeInto(vals, out);
    return out;
}

// The map's order makes equal contents give equal text.
void KeyValueStore::SerializeInto(const std::map<std::string, std::int32_t, std::less<>>& vals,
                                  std::string& out) {
    // Numbers through a stack buffer: the store's own write, kept in `out`, makes no new string.
    char number[24];
    auto append = [&](long long n) {
        const auto end = std::to_chars(number, number + sizeof number, n).ptr;
        out.append(number, end);
    };
    out.assign(kHeader);
    out += '\n';
    for (const auto& [k, v] : vals) {
        out += k;
        out += ' ';
        append(v);
        out += '\n';
    }
    out += kEndWord;
    out += ' ';
    append(static_cast<long long>(vals.size()));
    out += '\n';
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
        // Tested before IsValidKey, which rejects the end word.
        if (key == kEndWord) {
            std::int32_t count = 0;
            // The count exposes lost or added lines. The sign is tested before the cast, which
            // would turn -1 into a huge number.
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
