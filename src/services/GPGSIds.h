#pragma once

#include "services/ServiceConfig.h"

/// The identifiers under which the game's achievements and leaderboard are registered with
/// the games service (their values are configuration, kept in ServiceConfig).
class GPGSIds {
public:
    static constexpr const char* achievement_good_job = ServiceConfig::kAchievementGoodJob;
    static constexpr const char* achievement_fantastic = ServiceConfig::kAchievementFantastic;
    static constexpr const char* achievement_mind_blowing = ServiceConfig::kAchievementMindBlowing;
    static constexpr const char* achievement_extraordinary = ServiceConfig::kAchievementExtraordinary;
    static constexpr const char* achievement_champ = ServiceConfig::kAchievementChamp;
    static constexpr const char* leaderboard_best_score = ServiceConfig::kLeaderboardBestScore;
};
