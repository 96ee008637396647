#pragma once

/// The values the game is registered under with the outside services: the games service's
/// achievement and leaderboard identifiers with the titles its screens show, and the store
/// page addresses the share messages end with. Change them here when the game is registered
/// anew; nothing else in the tree spells them out.
namespace ServiceConfig {
// --- games service: the five achievements and the one leaderboard ---------------------------
inline constexpr const char* kAchievementGoodJob = "corvella_achievement_good_job";
inline constexpr const char* kAchievementFantastic = "corvella_achievement_fantastic";
inline constexpr const char* kAchievementMindBlowing = "corvella_achievement_mind_blowing";
inline constexpr const char* kAchievementExtraordinary = "corvella_achievement_extraordinary";
inline constexpr const char* kAchievementChamp = "corvella_achievement_champ";
inline constexpr const char* kLeaderboardBestScore = "corvella_leaderboard_best_score";

/// What the games service's own screens show for each identifier.
struct ServiceEntry {
    const char* id;
    const char* title;
    const char* description;
};

inline constexpr ServiceEntry kAchievements[] = {
    {kAchievementGoodJob, "Good Job", "Reach level 25 with a new best score"},
    {kAchievementFantastic, "Fantastic", "Reach level 50 with a new best score"},
    {kAchievementMindBlowing, "Mind Blowing", "Reach level 100 with a new best score"},
    {kAchievementExtraordinary, "Extraordinary", "Reach level 125 with a new best score"},
    {kAchievementChamp, "Champ", "Reach level 150 with a new best score"},
};
inline constexpr ServiceEntry kLeaderboards[] = {
    {kLeaderboardBestScore, "Best Level", "The highest level reached in a game"},
};

// --- store pages named at the end of the share messages -------------------------------------
/// The game's store page, at the end of the message of the share-sheet share.
inline constexpr const char* kShareSheetStoreUrl =
    "https://play.google.com/store/apps/details?id=com.corvella.game";
/// The page of the game named in the send-intent share's first line: the game's homepage, the
/// page the menu's rate button opens (CORVELLA_HOMEPAGE, a setting of the build).
inline constexpr const char* kShareIntentStoreUrl = CORVELLA_HOMEPAGE;
}  // namespace ServiceConfig
