#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Component.h"

/// The game's layer over the phone's games service: signs the player in when created, and
/// forwards the game's achievement, leaderboard and screen requests to the service's client.
/// The requests belong to the class and need no object; every answer of the service is
/// ignored, so the game plays the same whether or not the player is signed in.
class googlePlayScript final : public Component {
public:
    static googlePlayScript* instance;

    /// Reports 100 % progress for the achievement `id`, which unlocks it.
    static void UnlockAchievement(std::string_view id);
    /// Adds `numOfSteps` steps to the incremental achievement `id`.
    static void UnlockIncrementAchievement(std::string_view id, std::int32_t numOfSteps);
    /// Submits `score` to the leaderboard `id`.
    static void AddScoreToLeaderboard(std::string_view id, std::int64_t score);
    /// Opens the service's own achievements screen.
    static void ShowAcheievemnt();
    /// Opens the service's own leaderboard screen, naming no leaderboard.
    static void ShowLeaderboard();

    /// Publishes the instance, sets the client up and signs the player in if needed.
    void Awake() override;
    void OnDestroy() override;

private:
    /// Asks the client to sign the local player in; the outcome is ignored and not retried.
    void SignIn();
};
