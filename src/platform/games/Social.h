#pragma once

#include <cstdint>
#include <string_view>

#include "platform/games/GamesClient.h"

/// The generic achievement, score and screen requests, served by whichever games client was
/// made the active provider (`GamesClient::Activate`). With no active provider every request
/// is refused through its completion handler, so a game without a service plays on.
namespace Social {
/// Makes `client` the active provider (null: none).
void SetActive(GamesClient* client);
/// The active provider, or null.
GamesClient* Active();
/// Drops `client` if it is the active provider; a client calls this when it goes away.
void Forget(const GamesClient* client);

void ReportProgress(std::string_view achievementId, double percent, const GamesCompletion& done);
void ReportScore(std::int64_t score, std::string_view leaderboardId, const GamesCompletion& done);
void ShowAchievementsUI();
void ShowLeaderboardUI();
}  // namespace Social
