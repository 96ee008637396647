#pragma once

#include <array>

#include "screens/GameManager.h"

/// The object names of the screens' buttons, each named after the handler it calls. The
/// screen templates, the keyboard focus, the autopilot, scripts (`click NAME`), the tests and
/// docs/automation.md all use these; a test holds the document to the table.
namespace ButtonNames {
// The menu.
inline constexpr const char* kPlay = "OnPlayButtonClicked";
inline constexpr const char* kSettings = "OnSettingButtonClicked";
inline constexpr const char* kShop = "OnShopClicked";
inline constexpr const char* kAchievements = "ShowAchievemnet";
inline constexpr const char* kLeaderboard = "showLeaderBoard";
inline constexpr const char* kRate = "RateUS";
// The game-play screen.
inline constexpr const char* kPause = "Pause";
// The pause screen.
inline constexpr const char* kResume = "OnResume";
inline constexpr const char* kClose = "OnClose";
inline constexpr const char* kExit = "OnExit";
inline constexpr const char* kRestartFromPause = "Restart";
// The settings and the paddle selection.
inline constexpr const char* kCloseClicked = "OnCloseClicked";
inline constexpr const char* kHelp = "OnHelpClicked";
inline constexpr const char* kSound = "SoundButton";
inline constexpr const char* kMusic = "MusicButton";
/// Followed by the look's number, from 0.
inline constexpr const char* kChoosePaddlePrefix = "ChoosePaddle";
// The tutorial.
inline constexpr const char* kTutorialClose = "Close";
// The quit question.
inline constexpr const char* kQuitYes = "YesClicked";
inline constexpr const char* kQuitNo = "NoClicked";
// The second-chance offer.
inline constexpr const char* kYesReward = "YesReward";
inline constexpr const char* kNoReward = "NoReward";
// The game-over screen.
inline constexpr const char* kHome = "OnHomeClicked";
inline constexpr const char* kRestart = "OnRestart";
inline constexpr const char* kShare = "ShareButton";

/// The buttons of each screen, in the order docs/automation.md names them (unused places
/// null; the paddle selection's choose buttons go by their prefix).
struct ScreenButtons {
    const char* screen;
    std::array<const char*, 6> names;
};
inline constexpr std::array<ScreenButtons, 10> kByScreen{{
    {GameManager::kMenuScreen, {kPlay, kSettings, kShop, kAchievements, kLeaderboard, kRate}},
    {GameManager::kGamePlayScreen, {kPause}},
    {GameManager::kPauseScreen, {kResume, kClose, kExit, kRestartFromPause}},
    {GameManager::kSetting, {kCloseClicked, kHelp, kShop, kSound, kMusic}},
    {GameManager::kHelpScreen, {kClose}},
    {GameManager::kShop, {kChoosePaddlePrefix, kCloseClicked}},
    {GameManager::kTutorial, {kTutorialClose}},
    {GameManager::kQuitScreen, {kQuitYes, kQuitNo}},
    {GameManager::kRewardScreen, {kYesReward, kNoReward}},
    {GameManager::kGameOverScreen, {kHome, kRestart, kShare}},
}};
}  // namespace ButtonNames
