#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Component.h"

/// The game's layer over the phone's games service: achievements and the leaderboard. The
/// requests belong to the class and need no object; every answer of the service is ignored.
class googlePlayScript final : public Component {
public:
    static googlePlayScript* instance;

    /// Reports 100 % progress for the achievement `id`, which unlocks it.
    static void UnlockAchievement(std::string_view id);
    /// Submits `score` to the leaderboard `id`.
    static void AddScoreToLeaderboard(std::string_view id, std::int64_t score);

    void Awake() override;
    void OnDestroy() override;
};
