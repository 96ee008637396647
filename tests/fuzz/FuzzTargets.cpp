/*
 * Feeds arbitrary bytes to the game's readers and writers and returns a description of the first
 * broken rule, or an empty string when all of them held. The store and games-record checks use the
 * same bytes twice, first as a series of writes and then as a file to parse; the script check goes
 * line by line, and the replay check decodes records and codes them again. Refusing bad input is
 * fine; what counts is that accepted data obeys its limits and survives a round trip. Targets()
 * names the checks, and the libFuzzer entry at the end picks one by name and aborts when it
 * reports a problem.
 */
#include "FuzzTargets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "app/ScriptCommand.h"
#include "platform/KeyValueStore.h"
#include "platform/games/GamesRecord.h"
#include "platform/replay/ReplayFormat.h"

namespace fuzz {
namespace {
// Equal sizes plus every achievement of `a` found in `b` make the two sets the same, so no second
// loop over `b` is needed. A percent that is not a number differs even from itself, so a record
// holding one never compares equal.
bool SameRecord(const GamesRecord& a, const GamesRecord& b) {
    if (a.leaderboards != b.leaderboards || a.achievements.size() != b.achievements.size()) return false;
    for (const auto& [id, achievement] : a.achievements) {
        auto it = b.achievements.find(id);
        if (it == b.achievements.end() || it->second.percent != achievement.percent ||
            it->second.steps != achievement.steps) {
            return false;
        }
    }
    return true;
}

// Returns the first rule a parsed command breaks, or an empty string. The order matters for
// numbers: NaN makes every "less than" or "greater than" test false, so the finite checks come
// before a range check such as that of the axis can be relied on.
std::string CheckCommand(const ScriptCommand& c, int line) {
    const std::string where = "line " + std::to_string(line) + ": ";
    if (c.line != line) return where + "the command carries line " + std::to_string(c.line);
    if (!std::isfinite(c.seconds) || c.seconds < 0.0) return where + "seconds out of range";
    if (c.frames < 0) return where + "a negative frame count";
    if (!std::isfinite(c.point.x) || !std::isfinite(c.point.y))
        return where + "a position that is not a number";
    if (c.kind == ScriptCommandKind::Axis && std::fabs(c.point.x) > 1.0f)
        return where + "an axis outside -1..1";
    if (c.kind == ScriptCommandKind::Store && !KeyValueStore::IsValidKey(c.text))
        return where + "an invalid key";
    if (c.kind == ScriptCommandKind::Until && c.match.event.empty()) return where + "until without an event";
    return {};
}
}  // namespace

// Reads the input as a small program: the first byte sets the file limit, from 32 to 1052 bytes,
// and each step is a length byte, a key and up to four value bytes. On a little-endian machine the
// bytes 1, 1, 'a', 5, 0, 0, 0 set a limit of 36 and then write a = 5.
std::string StoreWrites(std::string_view input) {
    if (input.empty()) return {};
    KeyValueStore store;
    // A small limit, so that a short input reaches it.
    store.LimitFileBytes(32 + 4 * static_cast<unsigned char>(input.front()));
    input.remove_prefix(1);
    while (input.size() >= 2) {
        // The length is cut to what is left: a length byte of 200 with 10 bytes remaining gives a
        // key of 9. A length of 0 gives an empty key, and the length byte is consumed even then,
        // so the loop always moves on.
        const std::size_t keyLength =
            std::min<std::size_t>(static_cast<unsigned char>(input.front()), input.size() - 1);
        const std::string key(input.substr(1, keyLength));
        input.remove_prefix(1 + keyLength);
        std::int32_t value = 0;
        // At the end of the input fewer than four bytes may remain; the missing ones stay zero.
        const std::size_t valueBytes = std::min<std::size_t>(sizeof value, input.size());
        std::memcpy(&value, input.data(), valueBytes);
        input.remove_prefix(valueBytes);

        // A copy of the values, kept to compare against after the write.
        const auto before = store.Values();
        const bool set = store.SetInt(key, value);
        if (set && !KeyValueStore::IsValidKey(key)) return "set the invalid key '" + key + "'";
        if (!set && store.Values() != before) return "a refused write of '" + key + "' changed the values";
        // For a valid key the only accepted ground for a refusal is size. The write is repeated on
        // the copy, where it may add a key or replace a value, and the result must really exceed
        // the limit.
        if (!set && KeyValueStore::IsValidKey(key)) {
            auto with = before;
            with[key] = value;
            if (KeyValueStore::SerializedSize(with) <= store.MaxFileBytes())
                return "refused '" + key + "', which fits";
        }
        // The default passed in is chosen to differ from the value written (1 for 0, otherwise 0),
        // so a key that was lost cannot pass by returning the default.
        if (set && store.GetInt(key, value == 0 ? 1 : 0) != value)
            return "the value of '" + key + "' is not kept";
        // Done after every step, refused or not, so a fault is reported at the write that caused
        // it.
        const std::string written = KeyValueStore::Serialize(store.Values());
        if (written.size() > store.MaxFileBytes()) return "the file grew past its limit:\n" + written;
        if (written.size() != KeyValueStore::SerializedSize(store.Values()))
            return "the file's size is miscounted";
        const auto again = KeyValueStore::Parse(written);
        if (!again) return "its reader refuses what its writer wrote:\n" + written;
        if (*again != store.Values()) return "its file reads back different values:\n" + written;
    }
    return {};
}

// The bytes are first tried as writes and then as the text of a store file. A refused file ends
// the check without a problem.
std::string StoreFile(std::string_view input) {
    if (std::string problem = StoreWrites(input); !problem.empty()) return problem;
    const auto parsed = KeyValueStore::Parse(input);
    if (!parsed) return {};
    for (const auto& [key, value] : *parsed) {
        if (!KeyValueStore::IsValidKey(key)) return "accepted the invalid key '" + key + "'";
    }
    // The parsed values are compared, not the text, since an accepted file need not be laid out as
    // the writer would do it.
    const std::string written = KeyValueStore::Serialize(*parsed);
    const auto again = KeyValueStore::Parse(written);
    if (!again) return "its own output is refused:\n" + written;
    if (*again != *parsed) return "its own output reads back different values:\n" + written;
    return {};
}

// Each step is a kind byte, a length byte, an identifier and up to eight bytes of number. The kind
// is taken modulo 3, so a byte of 7 gives 1, an increment.
std::string GamesRecordWrites(std::string_view input) {
    GamesRecord record;
    while (input.size() >= 2) {
        const unsigned char kind = static_cast<unsigned char>(input[0]) % 3;
        const std::size_t idLength =
            std::min<std::size_t>(static_cast<unsigned char>(input[1]), input.size() - 2);
        const std::string id(input.substr(2, idLength));
        input.remove_prefix(2 + idLength);
        std::int64_t number = 0;
        const std::size_t numberBytes = std::min<std::size_t>(sizeof number, input.size());
        std::memcpy(&number, input.data(), numberBytes);
        // The number is consumed before the identifier is judged, so a skipped step does not shift
        // the ones after it.
        input.remove_prefix(numberBytes);
        // The service refuses identifiers that are not valid before it touches the record.
        if (!GamesRecord::IsValidId(id)) continue;
        if (kind == 0) {
            double percent = 0.0;
            // The eight bytes are taken as the bits of a double, so NaN, infinities and negative
            // values reach ReportProgress too.
            std::memcpy(&percent, &number, sizeof percent);
            record.ReportProgress(id, percent);
        } else if (kind == 1) {
            // Only the low 32 bits are kept: 4294967297 becomes 1, and negative step counts occur
            // as well.
            record.Increment(id, static_cast<std::int32_t>(number));
        } else {
            record.AddScore(id, number);
        }
        const std::string written = record.Serialize();
        const auto again = GamesRecord::Parse(written);
        if (!again) return "its reader refuses what its writer wrote:\n" + written;
        if (!SameRecord(*again, record)) return "its file reads back a different record:\n" + written;
    }
    return {};
}

std::string GamesRecordFile(std::string_view input) {
    if (std::string problem = GamesRecordWrites(input); !problem.empty()) return problem;
    const auto parsed = GamesRecord::Parse(input);
    if (!parsed) return {};
    for (const auto& [id, a] : parsed->achievements) {
        if (!GamesRecord::IsValidId(id)) return "accepted the invalid achievement id '" + id + "'";
        // Written as "not within the range" so that NaN, which fails both comparisons, is reported
        // too.
        if (!(a.percent >= 0.0 && a.percent <= 100.0) || a.steps < 0)
            return "achievement '" + id + "' out of range";
    }
    for (const auto& [id, scores] : parsed->leaderboards) {
        if (scores.size() > GamesRecord::kMaxScoresKept)
            return "leaderboard '" + id + "' keeps too many scores";
    }
    const std::string written = parsed->Serialize();
    const auto again = GamesRecord::Parse(written);
    if (!again) return "its own output is refused:\n" + written;
    if (!SameRecord(*again, *parsed)) return "its own output reads back a different record:\n" + written;
    return {};
}

// Splits the input at line feeds and parses each piece under its line number, counted from 1.
std::string ScriptLines(std::string_view input) {
    int line = 0;
    std::size_t start = 0;
    // With "<=" an empty input still gives one empty line, and "a\n" gives "a" and then an empty
    // second line. After the last piece, start is one past the size and the loop ends.
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        std::string text(input.substr(start, end - start));
        // A byte order mark is skipped on the first line only; further down it is left in the text
        // for the parser.
        if (++line == 1) ScriptParser::SkipByteOrderMark(text);
        const ScriptLine read = ScriptParser::Parse(text, line);
        // A line may give a command, an error or neither, but not both.
        if (read.command && !read.error.empty())
            return "line " + std::to_string(line) + ": a command and an error";
        if (read.command) {
            if (std::string problem = CheckCommand(*read.command, line); !problem.empty()) return problem;
        }
        start = end + 1;
    }
    return {};
}

namespace {
/// The records of `body` coded again; empty with `problem` set when a record reads back
/// differently.
std::string RecodedRecords(std::string_view body, std::string& problem) {
    Replay::Decoder d(body);
    // Frames are coded through this one instance, in the order they were read, while the other
    // kinds use static calls.
    Replay::Encoder encoder;
    std::vector<Replay::Record> read;
    std::string again;
    Replay::Record r;
    // Ends at the first outcome that is not a record, whether that is the end of the data or a
    // failure; the caller has already had the same bytes accepted by DecodeStream.
    while (d.Next(r) == Replay::Decoder::Outcome::Record) {
        // A copy is kept because `r` is filled again by the next call.
        read.push_back(r);
        switch (r.kind) {
            case Replay::Record::Kind::Frame:
                encoder.Frame(r.delta, r.input, again);
                break;
            case Replay::Record::Kind::Checkpoint:
                Replay::Encoder::Checkpoint(r.hash, again);
                break;
            case Replay::Record::Kind::Setting:
                Replay::Encoder::SettingChange(r.setting, r.value, r.seconds, again);
                break;
            case Replay::Record::Kind::StoreEdit:
                Replay::Encoder::StoreEdit(r.key, r.value, again);
                break;
            case Replay::Record::Kind::AdsResult:
                Replay::Encoder::AdsResult(r.value, again);
                break;
            case Replay::Record::Kind::GameStart:
                Replay::Encoder::GameStart(again);
                break;
            case Replay::Record::Kind::End:
                Replay::Encoder::EndOfGame(r.end, again);
                break;
        }
    }
    Replay::Decoder back(again);
    // A record's fields beyond its kind's are whatever the reader's last record of that
    // kind left, so each kind is compared by its own.
    for (const Replay::Record& want : read) {
        Replay::Record got;
        // The kind is looked at only when a record was really read; a stream that ends too early
        // counts as a difference.
        bool same = back.Next(got) == Replay::Decoder::Outcome::Record && got.kind == want.kind;
        if (same) {
            switch (want.kind) {
                case Replay::Record::Kind::Frame:
                    // The time step is compared bit by bit, which tells 0.0 from -0.0 and lets
                    // equal NaN bits match; "==" would do neither.
                    same = got.input == want.input &&
                           std::memcmp(&got.delta, &want.delta, sizeof got.delta) == 0;
                    break;
                case Replay::Record::Kind::Checkpoint:
                    same = got.hash == want.hash;
                    break;
                case Replay::Record::Kind::Setting:
                    // The length of an ad is carried in `seconds`, and the other settings in
                    // `value`, so only the field that belongs to the setting is compared.
                    same = got.setting == want.setting &&
                           (want.setting == Replay::Setting::AdsLength ? got.seconds == want.seconds
                                                                       : got.value == want.value);
                    break;
                case Replay::Record::Kind::StoreEdit:
                    same = got.key == want.key && got.value == want.value;
                    break;
                case Replay::Record::Kind::AdsResult:
                    same = got.value == want.value;
                    break;
                // This kind carries no fields to compare, so the matching kind is enough.
                case Replay::Record::Kind::GameStart:
                    break;
                case Replay::Record::Kind::End:
                    same = got.end.reason == want.end.reason && got.end.level == want.end.level &&
                           got.end.score == want.end.score && got.end.frames == want.end.frames &&
                           std::memcmp(&got.end.gameSeconds, &want.end.gameSeconds, sizeof(double)) == 0;
                    break;
            }
        }
        if (!same) {
            problem = "a record read back differently after coding it again";
            return {};
        }
    }
    return again;
}
}  // namespace

// Tries the input in two ways: as a complete replay file, and then as bare records. The second way
// lets bytes that ParseFile refuses still reach the record decoder.
std::string ReplayFile(std::string_view input) {
    std::string problem;
    std::string error;
    if (std::optional<Replay::File> file = Replay::ParseFile(input, &error)) {
        if (error.size() > 0 && !file) return "an accepted file with a reason";
        if (file->body.size() > Replay::kMaxBodyBytes) return "records beyond their bound";
        // An accepted file may still hold a stream that is refused, but then the reason must be
        // present and fit on one line.
        if (std::optional<Replay::Stream> s = Replay::DecodeStream(file->body, &error)) {
            // An accepted stream has at least one frame and at most kMaxFrames.
            if (s->frames == 0 || s->frames > Replay::kMaxFrames)
                return "a stream of frames beyond its bounds";
            RecodedRecords(file->body, problem);
            if (!problem.empty()) return problem;
        } else if (error.empty() || error.find('\n') != std::string::npos) {
            return "a refused stream without a one-line reason";
        }
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        return "a refused file without a one-line reason";
    }
    error.clear();
    // A refusal is no problem here, and its reason is not examined; only accepted records are
    // coded again.
    if (Replay::DecodeStream(input, &error)) RecodedRecords(input, problem);
    return problem;
}

// The table is static, so the returned span stays valid after the call. A new check needs a row
// here and a larger array size.
std::span<const Target> Targets() {
    static constexpr std::array<Target, 4> kTargets{{
        {"store", &StoreFile},
        {"games_record", &GamesRecordFile},
        {"script", &ScriptLines},
        {"replay", &ReplayFile},
    }};
    return kTargets;
}

// Returns null for a name that is not in the table, so callers must check the result.
const Target* FindTarget(std::string_view name) {
    for (const Target& t : Targets()) {
        if (name == t.name) return &t;
    }
    return nullptr;
}

}  // namespace fuzz

#ifdef CORVELLA_FUZZ_TARGET
// The libFuzzer entry of one target, chosen when scripts/fuzz compiles this file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Looked up on the first input and kept for the rest of the run.
    static const fuzz::Target* target = fuzz::FindTarget(CORVELLA_FUZZ_TARGET);
    // A misspelt target name stops the run at its first input instead of letting it go on without
    // checking anything.
    if (target == nullptr) std::abort();
    // The view points into libFuzzer's own buffer, which is valid only during this call, so a
    // check must not keep it.
    const std::string problem = target->check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz target %s: %s\n", target->name, problem.c_str());
        // Aborting is how libFuzzer learns that this input failed, and it then saves the input;
        // the message is printed first so that it is not lost.
        std::abort();
    }
    return 0;
}
#endif
