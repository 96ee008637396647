/*
 * Passes the game's requests on to the games client and the social layer, each with a handler that
 * drops the answer. Awake has to initialize and activate the client before it asks about sign-in;
 * the static requests do not use `instance`.
 */
#include "services/googlePlayScript.h"

#include "platform/Engine.h"
#include "platform/games/GamesClient.h"
#include "platform/games/Social.h"

googlePlayScript* googlePlayScript::instance = nullptr;

namespace {
constexpr double kUnlockedPercent = 100.0;

// The service's answers change nothing in the game.
void IgnoreAnswer(bool /*success*/) {}
}  // namespace

void googlePlayScript::Awake() {
    // The latest component awake takes the slot, even from a live one. That is why OnDestroy
    // compares first: an older component going away must not clear the newer one's entry.
    instance = this;
    GamesClient& client = GamesClient::Of(Engine::Current());
    client.Initialize(GamesClientConfiguration::Default());
    client.Activate();
    if (!client.IsAuthenticated()) SignIn();
}

void googlePlayScript::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void googlePlayScript::SignIn() {
    GamesClient::Of(Engine::Current()).Authenticate(IgnoreAnswer);
}

void googlePlayScript::UnlockAchievement(std::string_view id) {
    Social::ReportProgress(id, kUnlockedPercent, IgnoreAnswer);
}

void googlePlayScript::UnlockIncrementAchievement(std::string_view id, std::int32_t numOfSteps) {
    GamesClient::Of(Engine::Current()).IncrementAchievement(id, numOfSteps, IgnoreAnswer);
}

void googlePlayScript::AddScoreToLeaderboard(std::string_view id, std::int64_t score) {
    Social::ReportScore(score, id, IgnoreAnswer);
}

void googlePlayScript::ShowAcheievemnt() {
    Social::ShowAchievementsUI();
}

void googlePlayScript::ShowLeaderboard() {
    Social::ShowLeaderboardUI();
}
