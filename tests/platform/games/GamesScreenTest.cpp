/*
 * Drives the achievements and leaderboard screens through a real engine with an input system and a
 * games service, and reads back what a player would see. Each test signs in through the fixture,
 * reports some progress or scores, asks the service for a screen and compares the text of its
 * rows. It then closes the screen by a click or a key and expects the service to have no open
 * screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../services/ServiceTestSupport.h"
#include "content/services/GamesRegistration.h"
#include "platform/Engine.h"
#include "platform/games/GamesScreen.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "services/ServiceConfig.h"

namespace {
// Member order matters: the references are bound by calls on the engine, so the engine has to be
// built before them. The controls member comes first and is therefore destroyed last, after the
// engine.
struct ScreenScene {
    service_test::ControlsReset controls;
    Engine engine;
    InputSystem& input = engine.AddSystem(std::make_unique<InputSystem>(false));
    LocalGamesService& service =
        engine.AddSystem(std::make_unique<LocalGamesService>(std::filesystem::path(), GamesRegistration()));

    ScreenScene() {
        service.Initialize(GamesClientConfiguration::Default());
        service.Authenticate(nullptr);
    }
    void Frame() { engine.Frame(1.0 / 60); }
    void Click(const char* name) { service_test::Click(engine, input, name); }
};
}  // namespace

TEST(GamesScreen, ShowsTheFiveAchievementsUnlockedOrNotAndClosesOnAClick) {
    ScreenScene s;
    s.service.ReportProgress(ServiceConfig::kAchievementFantastic, 100.0, nullptr);
    s.service.ShowAchievementsUI();
    s.Frame();
    // Stops the test here on null, since the row check below dereferences the pointer.
    ASSERT_NE(s.service.OpenScreen(), nullptr);
    const std::vector<std::string> expected{
        "Achievements",
        "Good Job\nReach level 25 with a new best score  Locked",
        "Fantastic\nReach level 50 with a new best score  Unlocked",
        "Mind Blowing\nReach level 100 with a new best score  Locked",
        "Extraordinary\nReach level 125 with a new best score  Locked",
        "Champ\nReach level 150 with a new best score  Locked",
    };
    EXPECT_EQ(s.service.OpenScreen()->Rows(), expected);

    s.Click(GamesScreen::kCloseButton);
    EXPECT_EQ(s.service.OpenScreen(), nullptr);
    EXPECT_EQ(s.engine.CurrentScene().Find(GamesScreen::kObjectName), nullptr);
}

TEST(GamesScreen, ShowsTheBestSubmissionsHighestFirstAndClosesOnTheBackKey) {
    ScreenScene s;
    s.service.ShowLeaderboardUI();
    ASSERT_NE(s.service.OpenScreen(), nullptr);
    EXPECT_EQ(s.service.OpenScreen()->Rows(),
              (std::vector<std::string>{"Leaderboard", "Best Level", "No scores yet"}));

    // The levels go in unsorted, so the order 37, 12, 3 has to come from the service or the
    // screen. Each row shows a score of ten times its level, as in 37 giving 370.
    for (std::int64_t level : {3, 37, 12})
        s.service.ReportScore(level, ServiceConfig::kLeaderboardBestScore, nullptr);
    s.service.ShowLeaderboardUI();  // a newer screen replaces the open one
    s.Frame();
    ASSERT_NE(s.service.OpenScreen(), nullptr);
    EXPECT_EQ(s.service.OpenScreen()->Rows(),
              (std::vector<std::string>{"Leaderboard", "Best Level", "1.  level 37 \u00b7 score 370",
                                        "2.  level 12 \u00b7 score 120", "3.  level 3 \u00b7 score 30"}));
    EXPECT_EQ(s.engine.CurrentScene().FindComponents<GamesScreen>().size(), 1u);

    s.input.InjectKeyDown(Key::Back);
    s.Frame();
    EXPECT_EQ(s.service.OpenScreen(), nullptr);
}
