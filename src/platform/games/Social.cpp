/*
 * Holds one process-wide pointer to the client in use and forwards requests to it. While it is
 * null, reports are answered false before the call returns and screen requests do nothing.
 */
#include "platform/games/Social.h"

namespace {
GamesClient* active = nullptr;

void Refuse(const GamesCompletion& done) {
    if (done) done(false);
}
}  // namespace

namespace Social {
void SetActive(GamesClient* client) {
    active = client;
}

GamesClient* Active() {
    return active;
}

void Forget(const GamesClient* client) {
    // A client going away after another took its place must leave the newer one active.
    if (active == client) active = nullptr;
}

void ReportProgress(std::string_view achievementId, double percent, const GamesCompletion& done) {
    if (active == nullptr) return Refuse(done);
    active->ReportProgress(achievementId, percent, done);
}

void ReportScore(std::int64_t score, std::string_view leaderboardId, const GamesCompletion& done) {
    if (active == nullptr) return Refuse(done);
    active->ReportScore(score, leaderboardId, done);
}

void ShowAchievementsUI() {
    if (active != nullptr) active->ShowAchievementsUI();
}

void ShowLeaderboardUI() {
    if (active != nullptr) active->ShowLeaderboardUI();
}
}  // namespace Social
