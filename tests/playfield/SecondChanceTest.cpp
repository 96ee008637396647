/*
 * Drives the headless game scene into a loss and checks when a video offer replaces the game over,
 * what accepting or declining it does, and how a granted chance rebuilds the level. The fixture
 * starts a running game and takes one pointer to the level controller, which the tests go on using
 * across restarts. A test typically loses the level, answers the offer by a button or the back
 * key, lets frames run and compares the raised events with an exact list. Because the lists are
 * compared whole, the log has to be cleared at the moment from which events should count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../screens/ScreenScene.h"
#include "core/Prefs.h"
#include "platform/Template.h"
#include "platform/TraceEvents.h"
#include "playfield/Box.h"
#include "screens/ScreenKinds.h"

namespace screens {
namespace {
class SecondChance : public ScreenScene {
protected:
    // The tutorial flag must be stored before the click on Play; without it the tutorial opens and
    // stops the game clock. The controller is read after the game has started, and the log is
    // cleared last, so events of the start-up do not count.
    void SetUp() override {
        ScreenScene::SetUp();
        Prefs::SetInt(StoredKeys::kTut, 1);
        ASSERT_TRUE(Click(ButtonNames::kPlay));
        Run(kSettle);
        level = LevelPlayController::instance;
        level->levelTarget = 1000000;  // no stray hit completes the level meanwhile
        log.Clear();
    }

    /// The hub's events raised since the log was cleared, in order, without game starts.
    std::vector<std::string> Raised() const {
        std::vector<std::string> out;
        for (const std::string& n : log.Names(TraceEvents::kRaise)) {
            if (n != "OnGameStart" && n != "OnRestart") out.push_back(n);
        }
        return out;
    }
    // Needs a video to be ready, otherwise the loss ends the game. The screen is checked before a
    // frame has run, so the offer must appear within the loss itself. A failed ASSERT here returns
    // from this helper, not from the calling test.
    void Offer() {
        LoseLevel();
        ASSERT_EQ(Current(), ScreenNames::kRewardScreen);
        Run(kSettle);
    }
    void WatchToTheEnd() {
        ASSERT_TRUE(Click(ButtonNames::kYesReward));
        Run(1.0);  // the video, then the 0.8 s rebuild
    }

    LevelPlayController* level = nullptr;
};
}  // namespace

TEST_F(SecondChance, NoVideoReadyEndsTheGame) {
    ServiceControls::SetAdsReady(false);
    LoseLevel();
    EXPECT_EQ(Raised(), std::vector<std::string>{"OnGameOver"});
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // 66 frames, just past the second after which the game-over screen follows.
    Run(1.1);
    EXPECT_EQ(Current(), ScreenNames::kGameOverScreen);
    EXPECT_FALSE(Shown(ScreenNames::kRewardScreen));
}

TEST_F(SecondChance, FirstLossWithAVideoFreezesTheGameBehindTheOffer) {
    Offer();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Taken after the offer has settled, so 120 further frames must add nothing to the game time,
    // which is why exact equality is right.
    const double frozenAt = Time::time();
    Run(2.0);
    EXPECT_EQ(Time::time(), frozenAt);
    EXPECT_TRUE(Raised().empty()) << "no game over while the offer waits";
    EXPECT_FALSE(GamePlayController::instance->isGameOver);
    EXPECT_TRUE(Shown(ScreenNames::kRewardScreen));
}

TEST_F(SecondChance, ASkippedOrFailedVideoLeavesTheOfferUpAndTheGameFrozen) {
    for (AdsControl::Result result : {AdsControl::Result::Skipped, AdsControl::Result::Failed}) {
        SCOPED_TRACE(result == AdsControl::Result::Skipped ? "skipped" : "failed");
        // The first pass opens the offer; the second finds it still up, because a skipped video
        // leaves it there, and tries the failed video on the same offer.
        if (Current() != ScreenNames::kRewardScreen) Offer();
        ServiceControls::SetAdsResult(result);
        ASSERT_TRUE(Click(ButtonNames::kYesReward));
        Run(1.0);
        EXPECT_EQ(Current(), ScreenNames::kRewardScreen);
        EXPECT_TRUE(Shown(ScreenNames::kRewardScreen));
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_FALSE(level->IsSecondChanceOver());
        EXPECT_TRUE(Raised().empty());
    }
}

TEST_F(SecondChance, AWatchedVideoRebuildsTheSameLevelWithEveryBallAndTheCountKept) {
    level->level = 3;
    level->createBalls(4);  // the game's pool: the released ball and four more
    level->levelTarget = 7;
    const std::size_t pool = level->Balls().size();
    ASSERT_EQ(pool, 5u);
    Offer();
    log.Clear();
    WatchToTheEnd();
    // The order counts: the offer's screen is told to close before the level is rebuilt.
    EXPECT_EQ(Raised(), (std::vector<std::string>{"OnDisableRewardScreen", "OnLevelComplete"}));
    EXPECT_EQ(level->level, 3);
    EXPECT_EQ(level->levelTarget, 7);
    EXPECT_EQ(level->Balls().size(), pool) << "no new balls";
    EXPECT_TRUE(std::all_of(level->Balls().begin(), level->Balls().end(), [](const GameObject* b) {
        return b->ActiveSelf();
    })) << "every ball of the pool is released again";
    EXPECT_EQ(level->levelBalls.size(), pool);
    EXPECT_TRUE(level->IsSecondChanceOver());
    EXPECT_FALSE(level->IsSecondChance());
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen);
    EXPECT_FALSE(Shown(ScreenNames::kRewardScreen));
    EXPECT_EQ(Time::timeScale(), 1.0f);

    log.Clear();
    LoseLevel();
    EXPECT_EQ(Raised(), std::vector<std::string>{"OnGameOver"})
        << "a second loss in that game ends it at once";
    EXPECT_NE(Current(), ScreenNames::kRewardScreen);
}

TEST_F(SecondChance, DecliningClosesTheOfferBeforeTheGameEnds) {
    struct Case {
        const char* what;
        bool backKey;
    };
    for (const Case c : {Case{"no button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.what);
        Offer();
        log.Clear();
        if (c.backKey) {
            Back();
        } else {
            ASSERT_TRUE(Click(ButtonNames::kNoReward));
        }
        EXPECT_EQ(Raised(), (std::vector<std::string>{"OnDisableRewardScreen", "OnGameOver"}));
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen);
        Run(1.1);
        EXPECT_EQ(Current(), ScreenNames::kGameOverScreen);
        EXPECT_FALSE(Shown(ScreenNames::kRewardScreen));
        ASSERT_TRUE(Click(ButtonNames::kRestart));
        Run(kSettle);
        // The restart leaves a running game for the next pass; the target is raised again, as in
        // SetUp, against stray hits.
        level->levelTarget = 1000000;
    }
}

TEST_F(SecondChance, ARestartAfterAGrantedSecondChanceOffersItAgain) {
    Offer();
    WatchToTheEnd();
    ASSERT_TRUE(level->IsSecondChanceOver());
    ASSERT_TRUE(Click(ButtonNames::kPause));
    Run(kSettle);
    ASSERT_TRUE(Click(ButtonNames::kRestartFromPause));
    Run(kSettle);
    level->levelTarget = 1000000;
    LoseLevel();
    EXPECT_EQ(Current(), ScreenNames::kRewardScreen);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(SecondChance, AVideoThatEndsAfterTheOfferWasDeclinedGrantsNothing) {
    ServiceControls::SetAdsLength(1.0f);
    Offer();
    ASSERT_TRUE(Click(ButtonNames::kYesReward));
    ASSERT_TRUE(Click(ButtonNames::kNoReward));  // a script may answer while the video still runs
    // Drops the events of the decline itself, so that the list below covers what comes later. The
    // two clicks took 4 frames of the 1 s video; the 90 frames below pass both its end and the
    // second before the game-over screen.
    log.Clear();
    Run(1.5);
    EXPECT_TRUE(Raised().empty()) << "the finished video must not revive the ended game";
    EXPECT_FALSE(level->IsSecondChanceOver());
    EXPECT_EQ(Current(), ScreenNames::kGameOverScreen);
}

TEST_F(SecondChance, AShotThatStrikesTheBoxDuringTheRebuildCountsForNothingAndTheLevelsComplete) {
    level->level = 17;
    level->levelTarget = 1;
    Offer();
    log.Clear();
    ASSERT_TRUE(Click(ButtonNames::kYesReward));
    ASSERT_TRUE(RunUntil([&] { return level->IsLevelComplete(); }, 0.2)) << "the rebuild begins";
    // A bullet of the strongest gun, fired before the loss, flies up into the box the second
    // chance keeps standing.
    GameObject* box = level->LevelBox();
    ASSERT_NE(box, nullptr);
    const Template* shotTemplate = Resources::Load("Bullet_5");
    ASSERT_NE(shotTemplate, nullptr);
    GameObject& shot = engine.CurrentScene().Instantiate(*shotTemplate);
    shot.SetPosition(box->Position() - Vec3{0.0f, 1.2f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return !shot.ActiveSelf(); }, 0.5)) << "the shot reaches the box";
    // With a count of 1, a strike that was counted would bring it to 0 and show here.
    EXPECT_EQ(level->levelTarget, 1);
    ASSERT_TRUE(RunUntil([&] { return !level->IsLevelComplete(); }, 1.0));

    // One level event, the same level with its count kept; none with a count of 0.
    std::vector<std::string> built;
    for (const TraceEvent& e : log.events) {
        if (e.Name() == TraceEvents::kLevel) built.push_back(*e.Find("level") + "/" + *e.Find("target"));
    }
    EXPECT_EQ(built, std::vector<std::string>{"17/1"});
    const std::vector<std::string> raised = Raised();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "OnLevelComplete"), 1);

    // The next strike completes the level, and the level after it completes too.
    for (int next : {18, 19}) {
        SCOPED_TRACE(next);
        // Strikes with the whole remaining count, so one hit finishes the level whatever its
        // target is.
        level->LevelBox()->GetComponent<Box>()->Hit(level->levelTarget, "Ball");
        // Waits for the number to advance and the rebuild to end, since a strike during a rebuild
        // counts for nothing.
        ASSERT_TRUE(RunUntil([&] { return level->level == next && !level->IsLevelComplete(); }, 1.0));
        EXPECT_GT(level->levelTarget, 0);
        EXPECT_TRUE(level->LevelBox()->GetComponent<Box>()->BoxExist());
    }
}
}  // namespace screens
