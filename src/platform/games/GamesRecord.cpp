/*
 * Keeps a player's achievement progress and best scores in memory and turns them into text and
 * back. Changes go through ReportProgress, Increment and AddScore, which hold the limits on
 * progress and on the scores kept. The maps are sorted by identifier, so equal records give equal
 * text. Parse accepts a text whole or not at all, and feeds scores through AddScore, so a record
 * read back is ordered and capped like one built by play.
 */
#include "platform/games/GamesRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr std::string_view kHeader = "corvella-games 1";
constexpr std::string_view kAchievementLine = "achievement";
constexpr std::string_view kScoreLine = "score";
// The last line counts the entries, so that a file cut short is noticed.
constexpr std::string_view kEndLine = "end";

// Splits at runs of spaces, so "score  b1 40" gives three words. The words are views into `line`
// and live no longer than its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The number must fill the whole text: "12x" fails, though `out` may already hold 12 by then, so
// callers drop the value on false.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

void GamesRecord::ReportProgress(std::string_view id, double percent) {
    // Infinity would otherwise be clamped to 100 and unlock the achievement.
    if (!std::isfinite(percent)) return;
    percent = std::clamp(percent, 0.0, 100.0);
    // The maps compare with std::less<>, so a string_view is looked up directly and a string is
    // made only for a new identifier.
    auto it = achievements.find(id);
    if (it == achievements.end()) it = achievements.emplace(std::string(id), Achievement{}).first;
    // After a report of 40, a report of 25 leaves 40.
    it->second.percent = std::max(it->second.percent, percent);
}

void GamesRecord::Increment(std::string_view id, std::int32_t steps) {
    // A count of zero or less changes nothing and makes no entry.
    if (steps <= 0) return;
    auto it = achievements.find(id);
    if (it == achievements.end()) it = achievements.emplace(std::string(id), Achievement{}).first;
    // Steps are counted apart from the percentage, which alone decides IsUnlocked.
    it->second.steps += steps;
}

void GamesRecord::AddScore(std::string_view leaderboardId, std::int64_t score) {
    auto it = leaderboards.find(leaderboardId);
    if (it == leaderboards.end())
        it = leaderboards.emplace(std::string(leaderboardId), std::vector<std::int64_t>{}).first;
    auto& scores = it->second;
    // In descending order this finds the first lower score, so an equal one goes after its equals:
    // 40 put into 50, 40, 10 lands before the 10.
    scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
    // With ten better or equal scores kept, a new one was inserted last and is cut off again here.
    if (scores.size() > kMaxScoresKept) scores.resize(kMaxScoresKept);
}

bool GamesRecord::IsUnlocked(std::string_view id) const {
    auto it = achievements.find(id);
    return it != achievements.end() && it->second.percent >= 100.0;
}

const std::vector<std::int64_t>& GamesRecord::Scores(std::string_view leaderboardId) const {
    // Static, so that the returned reference stays valid for a leaderboard without an entry.
    static const std::vector<std::int64_t> kNone;
    auto it = leaderboards.find(leaderboardId);
    return it == leaderboards.end() ? kNone : it->second;
}

bool GamesRecord::IsValidId(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    // A space inside an identifier would split its line into too many words. Bytes from 0x80 up
    // fail whether char is signed (negative) or unsigned (above 0x7f).
    return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::size_t GamesRecord::EntryCount() const {
    std::size_t count = achievements.size();
    // Two achievements and one leaderboard with three scores make 5; a leaderboard without scores
    // adds no line and no count.
    for (const auto& [id, scores] : leaderboards) count += scores.size();
    return count;
}

std::string GamesRecord::Serialize() const {
    std::string out;
    SerializeInto(out);
    return out;
}

void GamesRecord::SerializeInto(std::string& out) const {
    // Numbers through a stack buffer, as a stream with 17 digits writes them ("%.17g"), so that
    // a kept `out` takes a new record without a new string.
    char number[32];
    const auto append = [&](auto n, auto... format) {
        // to_chars writes no terminator; the pointer it returns marks where the digits end.
        out.append(number, std::to_chars(number, number + sizeof number, n, format...).ptr);
    };
    out.assign(kHeader);
    out += '\n';
    for (const auto& [id, a] : achievements) {
        out += kAchievementLine;
        out += ' ';
        out += id;
        out += ' ';
        // 17 significant digits are enough for Parse to get the very same double back.
        append(a.percent, std::chars_format::general, 17);
        out += ' ';
        append(static_cast<long long>(a.steps));
        out += '\n';
    }
    for (const auto& [id, scores] : leaderboards) {
        for (std::int64_t s : scores) {
            out += kScoreLine;
            out += ' ';
            out += id;
            out += ' ';
            append(static_cast<long long>(s));
            out += '\n';
        }
    }
    out += kEndLine;
    out += ' ';
    append(static_cast<unsigned long long>(EntryCount()));
    out += '\n';
}

std::optional<GamesRecord> GamesRecord::Parse(std::string_view text) {
    GamesRecord record;
    bool sawHeader = false;
    bool sawEnd = false;
    std::size_t entries = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps over the newline. Without a final newline this passes the end of the text, which
        // ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // Only blank lines may follow the end line.
        if (sawEnd) return std::nullopt;
        if (!sawHeader) {
            if (line != kHeader) return std::nullopt;
            sawHeader = true;
            continue;
        }
        const auto words = Words(line);
        if (words.size() == 2 && words[0] == kEndLine) {
            std::size_t count = 0;
            // Three entry lines before "end 2" mean the text was altered or damaged, so none of it
            // is used.
            if (!ParseNumber(words[1], count) || count != entries) return std::nullopt;
            sawEnd = true;
            continue;
        }
        // Counts lines, not what the record keeps: an eleventh score of one leaderboard counts
        // here although AddScore drops the lowest.
        ++entries;
        if (words.size() == 4 && words[0] == kAchievementLine && IsValidId(words[1])) {
            Achievement a;
            // from_chars also reads "inf" and "nan", hence the second test.
            if (!ParseNumber(words[2], a.percent) || !std::isfinite(a.percent)) return std::nullopt;
            if (!ParseNumber(words[3], a.steps) || a.steps < 0) return std::nullopt;
            a.percent = std::clamp(a.percent, 0.0, 100.0);
            // A repeated identifier replaces the earlier line's values.
            record.achievements[std::string(words[1])] = a;
        } else if (words.size() == 3 && words[0] == kScoreLine && IsValidId(words[1])) {
            std::int64_t score = 0;
            if (!ParseNumber(words[2], score)) return std::nullopt;
            record.AddScore(words[1], score);
        } else {
            return std::nullopt;
        }
    }
    // Reached without an end line when the text was cut short, and also when it is empty.
    if (!sawEnd) return std::nullopt;
    return record;
}
