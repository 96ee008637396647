#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the local games service keeps for its player: each achievement's progress and each
/// leaderboard's best submissions. Written as text, one entry a line
/// between a header line and an end line that counts them.
struct GamesRecord {
    /// A leaderboard keeps this many submissions, the highest first.
    static constexpr std::size_t kMaxScoresKept = 10;
    static constexpr std::size_t kMaxIdLength = 128;

    struct Achievement {
        double percent = 0.0;  ///< 0 to 100; 100 is unlocked
        std::int64_t steps = 0;
    };

    std::map<std::string, Achievement, std::less<>> achievements;
    /// Per leaderboard, the best submissions in descending order.
    std::map<std::string, std::vector<std::int64_t>, std::less<>> leaderboards;

    /// Raises an achievement's progress to `percent` (clamped to 0..100; progress never falls).
    void ReportProgress(std::string_view id, double percent);
    void Increment(std::string_view id, std::int32_t steps);
    /// Adds a submission; only the kMaxScoresKept highest stay.
    void AddScore(std::string_view leaderboardId, std::int64_t score);
    bool IsUnlocked(std::string_view id) const;
    /// The kept submissions of a leaderboard, highest first; empty when it has none.
    const std::vector<std::int64_t>& Scores(std::string_view leaderboardId) const;

    /// Achievements plus kept submissions: the entry lines of the text.
    std::size_t EntryCount() const;

    /// Printable, no spaces, at most kMaxIdLength characters.
    static bool IsValidId(std::string_view id);
    std::string Serialize() const;
    /// The same text as Serialize, written over `out` (its storage kept).
    void SerializeInto(std::string& out) const;
    /// Nullopt when the text is not a well-formed record.
    static std::optional<GamesRecord> Parse(std::string_view text);
};
