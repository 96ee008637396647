/*
 * Drives the games script through its static calls and checks what reaches the local games service
 * behind it. Each test builds an engine with the service added as a system, creates the script on
 * a scene object, which signs the player in, and then runs frames. Results are read from two
 * sides: the service's record of achievements and scores, and the trace events, where the sign-in
 * comes first and each request follows in call order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ServiceTestSupport.h"
#include "platform/Engine.h"
#include "platform/games/LocalGamesService.h"
#include "platform/games/Social.h"
#include "services/GPGSIds.h"
#include "services/googlePlayScript.h"

namespace {
/// An engine with the local games service the application wires, and the game's layer over it.
struct GamesScene {
    // Declared first, so it is built before the engine and destroyed after it.
    service_test::ControlsReset controls;
    Engine engine;
    service_test::TraceLog games{"games"};  // after the engine: a sink goes before the engine does
    LocalGamesService& service = engine.AddSystem(std::make_unique<LocalGamesService>(
        std::filesystem::path(), GamesCatalog{{{GPGSIds::achievement_good_job, "", ""}},
                                              {{GPGSIds::leaderboard_best_score, "", ""}}}));

    googlePlayScript& Start() {
        return *engine.CurrentScene().CreateObject("googlePlayScript").AddComponent<googlePlayScript>();
    }
};
}  // namespace

TEST(googlePlayScript, SignsThePlayerInWhenCreatedAndForwardsTheRequests) {
    GamesScene s;
    googlePlayScript& script = s.Start();
    EXPECT_EQ(googlePlayScript::instance, &script);
    EXPECT_TRUE(s.service.IsAuthenticated());
    EXPECT_EQ(Social::Active(), &s.service);
    ASSERT_EQ(s.games.events.size(), 1u);
    EXPECT_EQ(s.games.Field(0, "action"), "\"signin\"");
    EXPECT_EQ(s.games.Field(0, "ok"), "true");

    googlePlayScript::UnlockAchievement(GPGSIds::achievement_good_job);
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 37);
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 1);
    s.engine.Frame(1.0 / 60);
    EXPECT_TRUE(s.service.Record().IsUnlocked(GPGSIds::achievement_good_job));
    EXPECT_EQ(s.service.Record().Scores(GPGSIds::leaderboard_best_score), (std::vector<std::int64_t>{37, 1}));
    // Event 0 is the sign-in and event 1 the achievement, so event 2 is the first score, 37.
    EXPECT_EQ(s.games.Field(2, "score"), "37");

    // The static pointer has to be cleared when the object goes, or it would point at a component
    // that no longer exists.
    s.engine.CurrentScene().Destroy(*script.gameObject);
    s.engine.Frame(1.0 / 60);
    EXPECT_EQ(googlePlayScript::instance, nullptr);
}

TEST(googlePlayScript, ASignedOutPlayerHasEveryRequestRefusedAndTheGameGoesOn) {
    GamesScene s;
    ServiceControls::SetGamesSignedIn(false);  // `games signedin no` before start-up
    s.Start();
    googlePlayScript::UnlockAchievement(GPGSIds::achievement_good_job);
    googlePlayScript::UnlockIncrementAchievement(GPGSIds::achievement_good_job, 2);
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 5);
    googlePlayScript::ShowAcheievemnt();
    googlePlayScript::ShowLeaderboard();
    // The extra frames give a retry time to show itself; the event count below would then exceed
    // six.
    for (int i = 0; i < 3; ++i) s.engine.Frame(1.0 / 60);

    EXPECT_FALSE(s.service.IsAuthenticated());
    EXPECT_TRUE(s.service.Record().achievements.empty());
    EXPECT_TRUE(s.service.Record().Scores(GPGSIds::leaderboard_best_score).empty());
    EXPECT_EQ(s.service.OpenScreen(), nullptr);
    ASSERT_EQ(s.games.events.size(), 6u) << "sign-in and five requests, each asked once";
    for (std::size_t i = 0; i < s.games.events.size(); ++i) EXPECT_EQ(s.games.Field(i, "ok"), "false") << i;
}
