#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// The file and line readers that take outside input, each wrapped as one entry point that
/// feeds it arbitrary bytes and checks what it gives back. libFuzzer drives them (scripts/fuzz
/// builds one fuzzer per target) and the corpus replay test runs every kept input through the
/// same entry points.
namespace fuzz {

/// Runs one input; returns what went wrong, or an empty string when the reader behaved:
/// no crash (the sanitizers watch for that), and what it accepted reads back the same.
using Check = std::string (*)(std::string_view input);

struct Target {
    /// The folder name of its corpus under tests/fuzz/corpus/.
    const char* name;
    Check check;
};

/// The store's file: parsed, and when accepted written out and parsed again to the same
/// values. The same bytes, read as a run of writes (key length, key, value), go through the
/// store: every write it accepts gives a file within its limit that reads back the same
/// values, and a write it refuses changes nothing.
std::string StoreFile(std::string_view input);
/// The writer's half of StoreFile on its own.
std::string StoreWrites(std::string_view input);
/// The games service's record file: the same round trip, and the same bytes read as a run of
/// progress reports, increments and scores for valid identifiers give a record whose file
/// reads back the same.
std::string GamesRecordFile(std::string_view input);
std::string GamesRecordWrites(std::string_view input);
/// A script: every line parsed as the script runner reads it, each giving a command, an
/// error or nothing (blank or comment), and a command only with values in their ranges.
std::string ScriptLines(std::string_view input);
/// A replay file: read and checked as `--verify` and `--info` read it (bounded, refused in a
/// reason, never a crash); the records of one it accepts, coded again, read back the same. The
/// same bytes also go through the record reader alone, as an unpacked stream.
std::string ReplayFile(std::string_view input);

std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

}  // namespace fuzz
