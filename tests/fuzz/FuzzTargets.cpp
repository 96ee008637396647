#include "FuzzTargets.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/ScriptCommand.h"
#include "platform/KeyValueStore.h"
#include "platform/games/GamesRecord.h"

namespace fuzz {
namespace {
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

std::string CheckCommand(const ScriptCommand& c, int line) {
    const std::string where = "line " + std::to_string(line) + ": ";
    if (c.line != line) return where + "the command carries line " + std::to_string(c.line);
    if (!std::isfinite(c.seconds) || c.seconds < 0.0) return where + "seconds out of range";
    if (c.frames < 0) return where + "a negative frame count";
    if (!std::isfinite(c.point.x) || !std::isfinite(c.point.y)) return where + "a position that is not a number";
    if (c.kind == ScriptCommandKind::Axis && std::fabs(c.point.x) > 1.0f) return where + "an axis outside -1..1";
    if (c.kind == ScriptCommandKind::Store && !KeyValueStore::IsValidKey(c.text)) return where + "an invalid key";
    if (c.kind == ScriptCommandKind::Until && c.match.event.empty()) return where + "until without an event";
    return {};
}
}  // namespace

std::string StoreFile(std::string_view input) {
    const auto parsed = KeyValueStore::Parse(input);
    if (!parsed) return {};
    for (const auto& [key, value] : *parsed) {
        if (!KeyValueStore::IsValidKey(key)) return "accepted the invalid key '" + key + "'";
    }
    const std::string written = KeyValueStore::Serialize(*parsed);
    const auto again = KeyValueStore::Parse(written);
    if (!again) return "its own output is refused:\n" + written;
    if (*again != *parsed) return "its own output reads back different values:\n" + written;
    return {};
}

std::string GamesRecordFile(std::string_view input) {
    const auto parsed = GamesRecord::Parse(input);
    if (!parsed) return {};
    for (const auto& [id, a] : parsed->achievements) {
        if (!GamesRecord::IsValidId(id)) return "accepted the invalid achievement id '" + id + "'";
        if (!(a.percent >= 0.0 && a.percent <= 100.0) || a.steps < 0) return "achievement '" + id + "' out of range";
    }
    for (const auto& [id, scores] : parsed->leaderboards) {
        if (scores.size() > GamesRecord::kMaxScoresKept) return "leaderboard '" + id + "' keeps too many scores";
    }
    const std::string written = parsed->Serialize();
    const auto again = GamesRecord::Parse(written);
    if (!again) return "its own output is refused:\n" + written;
    if (!SameRecord(*again, *parsed)) return "its own output reads back a different record:\n" + written;
    return {};
}

std::string ScriptLines(std::string_view input) {
    int line = 0;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const ScriptLine read = ScriptParser::Parse(input.substr(start, end - start), ++line);
        if (read.command && !read.error.empty()) return "line " + std::to_string(line) + ": a command and an error";
        if (read.command) {
            if (std::string problem = CheckCommand(*read.command, line); !problem.empty()) return problem;
        }
        start = end + 1;
    }
    return {};
}

std::span<const Target> Targets() {
    static constexpr std::array<Target, 3> kTargets{{
        {"store", &StoreFile},
        {"games_record", &GamesRecordFile},
        {"script", &ScriptLines},
    }};
    return kTargets;
}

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
    static const fuzz::Target* target = fuzz::FindTarget(CORVELLA_FUZZ_TARGET);
    if (target == nullptr) std::abort();
    const std::string problem = target->check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz target %s: %s\n", target->name, problem.c_str());
        std::abort();
    }
    return 0;
}
#endif
