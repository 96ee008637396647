#pragma once

#include <string>
#include <string_view>
#include <vector>

/// What a game registered with the games service: its achievements and leaderboards, with
/// the titles the service's own screens show for them.
struct GamesCatalog {
    struct Entry {
        std::string id;
        std::string title;
        std::string description;
        /// A leaderboard: what its numbers count ("level"), shown before each; none when empty.
        std::string unit;
        /// A leaderboard: the game's score for one of them (10 a level), shown after; 0: none.
        long long pointsPerUnit = 0;
    };

    std::vector<Entry> achievements;
    std::vector<Entry> leaderboards;

    bool Empty() const { return achievements.empty() && leaderboards.empty(); }
    /// The achievement or leaderboard of that identifier, or null.
    const Entry* FindAchievement(std::string_view id) const { return Find(achievements, id); }
    const Entry* FindLeaderboard(std::string_view id) const { return Find(leaderboards, id); }

private:
    static const Entry* Find(const std::vector<Entry>& entries, std::string_view id) {
        for (const Entry& e : entries) {
            if (e.id == id) return &e;
        }
        return nullptr;
    }
};
