#include "content/services/GamesRegistration.h"

#include "playfield/LevelPlayController.h"
#include "services/ServiceConfig.h"

namespace {
constexpr const char* kLevelUnit = "level";
}  // namespace

GamesCatalog GamesRegistration() {
    GamesCatalog catalog;
    for (const auto& a : ServiceConfig::kAchievements)
        catalog.achievements.push_back({a.id, a.title, a.description});
    // The one leaderboard receives the level reached; the game's score is ten points a level.
    for (const auto& l : ServiceConfig::kLeaderboards)
        catalog.leaderboards.push_back(
            {l.id, l.title, l.description, kLevelUnit, LevelPlayController::kScorePerLevel});
    return catalog;
}
