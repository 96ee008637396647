/*
 * Copies the achievement and leaderboard tables of ServiceConfig into a new catalog on each call,
 * keeping the order of the tables.
 */
#include "content/services/GamesRegistration.h"

#include "services/ServiceConfig.h"

GamesCatalog GamesRegistration() {
    GamesCatalog catalog;
    for (const auto& a : ServiceConfig::kAchievements)
        catalog.achievements.push_back({a.id, a.title, a.description});
    for (const auto& l : ServiceConfig::kLeaderboards)
        catalog.leaderboards.push_back({l.id, l.title, l.description});
    return catalog;
}
