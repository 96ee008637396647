#pragma once

/// The identifiers under which the game's achievements and leaderboard are registered with
/// the games service.
class GPGSIds {
public:
    static constexpr const char* achievement_good_job = "corvella_achievement_good_job";
    static constexpr const char* achievement_fantastic = "corvella_achievement_fantastic";
    static constexpr const char* achievement_mind_blowing = "corvella_achievement_mind_blowing";
    static constexpr const char* achievement_extraordinary = "corvella_achievement_extraordinary";
    static constexpr const char* achievement_champ = "corvella_achievement_champ";
    static constexpr const char* leaderboard_best_score = "corvella_leaderboard_best_score";
};
