// The level flow on the real scene: building level 1, the re-spawn routine, the completion
// sequence, targets, ball growth, box looks, and the loss of a level.
#include <algorithm>

#include "../content/GameSceneFixture.h"
#include "core/Prefs.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TraceEvents.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "playfield/Paddle.h"
#include "screens/ScreenKinds.h"

namespace {
using gamescene::GameScene;

// Plays the level flow from start to loss and checks it against the controller's state and its
// trace events. A test starts a game, empties the box or drops balls into the floor, then runs
// frames until the sequence it began is over; HoldLevel is called where the level must stay as it
// is. Several tests write the level number directly to reach a later level, which works because
// the controller reads the number when it completes, releases or re-spawns. Deadlines are checked
// within one and a half frames.
int FieldInt(const TraceEvent& e, std::string_view key) {
    // The event must have the field and its text must start with a number: the lookup is
    // dereferenced unchecked, and stoi throws on other text.
    return std::stoi(*e.Find(key));
}

TEST_F(GameScene, FirstLevelHasTargetOneOneBallLookZeroAndShowsTheStoredBest) {
    StartGame();
    EXPECT_EQ(level->level, 1);
    EXPECT_EQ(level->levelTarget, 1);
    EXPECT_EQ(level->Balls().size(), 1u);
    EXPECT_EQ(level->levelBalls.size(), 1u);
    ASSERT_NE(level->LevelBox(), nullptr);
    EXPECT_EQ(level->LevelBox()->name, "Box_0");
    EXPECT_TRUE(level->LevelBox()->ActiveInHierarchy());
    EXPECT_EQ(level->levelNum->GetText(), "1");
    EXPECT_EQ(level->besttxt->GetText(), "10");  // nothing stored yet
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "level"), "1");
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "target"), "1");
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "look"), "0");
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "balls"), "1");
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "secondChance"), "false");

    // The stored best is read when a game starts, so the text changes only after the next
    // StartGame.
    store.SetInt(StoredKeys::kHighScore, 70);
    StartGame();
    EXPECT_EQ(level->besttxt->GetText(), "70");
    EXPECT_EQ(level->Balls().size(), 1u) << "a new game destroys the balls of the old one";
}

TEST_F(GameScene, ReSpawnRoutineStepsAtOnceThenEveryTwoSecondsOnLevelOne) {
    StartGame();
    HoldLevel();
    // Zero means that the routine has not made its first step yet.
    EXPECT_EQ(level->BallWaitTime(), 0);
    Frames(1);
    EXPECT_EQ(level->BallWaitTime(), 2) << "the first step comes in the next frame";

    // Switch the ball off whenever it is out; each step of the routine brings it back.
    GameObject* ball = level->Balls().front();
    std::vector<double> returns;
    bool wasOff = false;
    for (int f = 0; f < 60 * 7; ++f) {
        if (ball->ActiveSelf()) {
            // The first pass finds the ball out from the start and is not counted; only a return
            // after this loop switched it off is.
            if (wasOff) returns.push_back(Time::time());
            ball->SetActive(false);
            wasOff = true;
        }
        Frames(1);
    }
    // The first step is already past, so the next ones fall about 2, 4 and 6 s into the 7 s
    // watched.
    ASSERT_EQ(returns.size(), 3u);
    for (std::size_t i = 1; i < returns.size(); ++i) EXPECT_NEAR(returns[i] - returns[i - 1], 2.0, 1.5 / 60);
}

TEST_F(GameScene, CompletionSequenceShrinksBurstsStoresTheBestAndBuildsTheNextLevel) {
    StartGame();
    GameObject* box = level->LevelBox();
    const float paddleScale = level->paddle->gameObject->LocalScale().x;
    GameObject* ball = level->Balls().front();
    HitBoxToZero();
    const double t0 = Time::time();
    EXPECT_TRUE(level->IsLevelComplete());
    EXPECT_FLOAT_EQ(level->paddle->gameObject->LocalScale().x, paddleScale * 0.9f);
    DropIntoFloor(ball);  // lost during the sequence: no loss is judged
    // The looks at 0.25 s and 0.35 s lie on either side of the 0.3 s at which the box bursts.
    Run(0.25);
    EXPECT_TRUE(box->ActiveSelf()) << "the box stands 0.3 s more";
    Run(0.1);
    EXPECT_FALSE(box->ActiveSelf());
    ASSERT_EQ(level->BoxParticles().size(), 1u);
    EXPECT_TRUE(level->BoxParticles().front()->IsPlaying());
    EXPECT_FALSE(game->isGameOver);
    EXPECT_EQ(level->level, 1);

    ASSERT_TRUE(RunUntil([&] { return level->level == 2; }, 1.0));
    // The whole sequence takes 0.8 s from the last hit: 0.3 s until the box bursts, then 0.5 s
    // until the next level is built.
    EXPECT_NEAR(Time::time() - t0, 0.8, 1.5 / 60);
    EXPECT_FALSE(level->IsLevelComplete());
    // Level 1 has target 1 and a new level adds 5 to 14, which gives 6 to 15.
    EXPECT_GE(level->levelTarget, 6);
    EXPECT_LE(level->levelTarget, 15);
    // The one ball of level 1 stays in the list and level 2 adds ten.
    EXPECT_EQ(level->Balls().size(), 11u);
    EXPECT_TRUE(ball->ActiveSelf()) << "the lost ball is released again";
    EXPECT_EQ(level->LevelBox(), box) << "the same box serves until the look changes";
    EXPECT_TRUE(box->ActiveSelf());
    // The best counts ten for the level just reached, so arriving at level 2 stores 20.
    EXPECT_EQ(store.GetInt(StoredKeys::kHighScore, 0), 20);
    EXPECT_EQ(level->besttxt->GetText(), "20");
    EXPECT_EQ(level->levelNum->GetText(), "2");
}

TEST_F(GameScene, ALevelCompletesOnceAndStrikesDuringTheSequenceCountForNothing) {
    StartGame();
    HitBoxToZero();
    ASSERT_TRUE(level->IsLevelComplete());
    Run(0.1);
    // A late strike and a second completion inside the 0.8 s start nothing again.
    level->LevelBox()->GetComponent<Box>()->Hit(5, Tags::kBullet);
    EventManager::GetInstance()->CallLevelComplete();
    // Waiting for the completion flag to clear as well makes sure the sequence has ended before
    // the level is held.
    ASSERT_TRUE(RunUntil([&] { return level->level == 2 && !level->IsLevelComplete(); }, 1.0));
    HoldLevel();
    // One second is longer than the 0.8 s sequence, so a second one started by the late calls
    // would have built level 3 by now.
    Run(1.0);
    EXPECT_EQ(level->level, 2) << "one level built, not two";
    // One event for level 1 and one for level 2.
    EXPECT_EQ(trace.Of(TraceEvents::kLevel).size(), 2u);
    EXPECT_TRUE(level->LevelBox()->GetComponent<Box>()->BoxExist());
}

TEST_F(GameScene, GreetingShowsOnCompletingEveryFifthLevel) {
    StartGame();
    const std::vector<std::string>& greetings = level->greetings;
    ASSERT_FALSE(greetings.empty());
    for (int completed : {4, 5, 10, 6, 15}) {
        // Setting the number just before the box is emptied makes this the level that is
        // completed.
        level->level = completed;
        HitBoxToZero();
        Frames(1);
        GameObject* label = level->greetingTxt->gameObject;
        const bool expected = completed % 5 == 0;
        EXPECT_EQ(label->ActiveSelf(), expected) << "level " << completed;
        if (expected) {
            EXPECT_NE(std::find(greetings.begin(), greetings.end(), level->greetingTxt->GetText()),
                      greetings.end());
        }
        ASSERT_TRUE(RunUntil([&] { return level->level == completed + 1; }, 1.0));
        // The next level is built after 0.8 s while a greeting holds for about 1.5 s, so without
        // this the label from level 10 would still be showing when level 6 is checked.
        label->SetActive(false);
    }
}

TEST_F(GameScene, GreetingPopsInHoldsFadesAndHidesItselfInGameTime) {
    StartGame();
    KeepBallsInPlay();
    HoldLevel();
    level->level = 5;
    HitBoxToZero();
    Frames(1);
    GameObject* label = level->greetingTxt->gameObject;
    ASSERT_TRUE(label->ActiveSelf());
    const std::string text = level->greetingTxt->GetText();
    Run(1.5);
    EXPECT_TRUE(label->ActiveSelf()) << "held about one and a half seconds";
    auto* group = label->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 1.0f);
    engine.SetTimeScale(0.0f);  // paused: the greeting waits with the game
    // These five seconds are far longer than the greeting lasts, so a greeting timed by frames or
    // real time would be gone.
    Run(5.0);
    EXPECT_TRUE(label->ActiveSelf());
    engine.SetTimeScale(1.0f);
    Run(0.5);
    EXPECT_LT(group->alpha, 1.0f) << "fading";
    // The label is gone about 2.3 s of game time after it appeared, the pause not counted.
    Run(0.3);
    EXPECT_FALSE(label->ActiveSelf()) << "gone by itself, long before the next greeting";

    const std::vector<TraceEvent> shown = trace.Of(TraceEvents::kGreeting);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(*shown[0].Find("on"), "true");
    EXPECT_EQ(*shown[1].Find("on"), "false");
    // Both events carry the text that was shown, so hiding does not pick another greeting.
    for (const TraceEvent& e : shown) EXPECT_EQ(*e.Find("text"), TraceEvent::Quote(text));
}

TEST_F(GameScene, ACompletedLevelShrinksThePaddleWithAFlashOfItsLook) {
    StartGame();
    KeepBallsInPlay();
    HoldLevel();
    Paddle& paddle = *level->paddle;
    GameObject* look = nullptr;
    // Picks the look that is switched on; the null check below fails the test if none is.
    for (GameObject* l : paddle.paddles) look = l->ActiveSelf() ? l : look;
    ASSERT_NE(look, nullptr);
    auto* sprite = look->GetComponent<SpriteRenderer>();
    // Colour and scale are taken before the hit, as both change with it.
    const Color plain = sprite->color;
    const float before = paddle.gameObject->LocalScale().x;
    level->level = 3;
    HitBoxToZero();
    Frames(2);
    EXPECT_FLOAT_EQ(paddle.gameObject->LocalScale().x, before * Paddle::kShrinkFactor)
        << "the scale, for the physics";
    EXPECT_EQ(sprite->color, Color::White()) << "the look flashes";
    // Under a paddle scaled to 0.9 a look needs a local scale of 1 / 0.9, about 1.11, to appear
    // unchanged; it then shrinks back to 1.
    EXPECT_GT(look->LocalScale().x, 1.0f) << "and starts from the size it had";
    Run(0.6);
    EXPECT_EQ(sprite->color, plain);
    EXPECT_FLOAT_EQ(look->LocalScale().x, 1.0f);
}

TEST_F(GameScene, TargetOfLevelNLiesBetween5nMinus4And14nMinus13) {
    // A fixed seed, set before the first level is built, makes the drawn targets the same on each
    // run.
    Random::Seed(11);
    StartGame();
    // Twenty-nine completions lead from level 1 to level 30.
    for (int n = 2; n <= 30; ++n) CompleteLevel();
    int previous = 1;
    int checked = 0;
    for (const TraceEvent& e : trace.Of(TraceEvents::kLevel)) {
        const int n = FieldInt(e, "level");
        const int target = FieldInt(e, "target");
        // Level 1 has target 1 and each of the n - 1 steps adds 5 to 14, so the bounds are 1 + 5(n
        // - 1) and 1 + 14(n - 1); for level 30 that is 146 to 407.
        EXPECT_GE(target, 5 * n - 4) << "level " << n;
        EXPECT_LE(target, 14 * n - 13) << "level " << n;
        // Level 1 has no level before it and only supplies the first previous target.
        if (n > 1) {
            EXPECT_GE(target - previous, 5);
            EXPECT_LE(target - previous, 14);
            ++checked;
        }
        previous = target;
    }
    // Shows that the step checks really ran for levels 2 to 30.
    EXPECT_EQ(checked, 29);
}

TEST_F(GameScene, EachReleaseAddsBallsByTheLevel) {
    StartGame();
    const struct {
        int level;
        std::size_t added;
    } cases[] = {{1, 0},  {2, 10}, {3, 0},  {5, 5},  {10, 5}, {15, 0},  {20, 5},  {25, 5}, {30, 0},
                 {45, 0}, {60, 0}, {75, 0}, {90, 0}, {95, 5}, {100, 0}, {105, 0}, {150, 0}};
    for (const auto& c : cases) {
        level->level = c.level;
        // Balls pile up from case to case, so the growth is measured and not the total. Were the
        // list to shrink, the unsigned difference would wrap to a huge number and fail.
        const std::size_t before = level->Balls().size();
        level->SpawnBalls();
        EXPECT_EQ(level->Balls().size() - before, c.added) << "level " << c.level;
    }
}

TEST_F(GameScene, LevelTwoAddsTenBallsWhenBuiltAndAtEachStepOfTheRoutine) {
    StartGame();
    game->bridge->SetActive(true);  // keeps the balls in play meanwhile
    // Uses up part of the 2 s wait begun on level 1; the rest carries over into level 2.
    Run(0.5);
    CompleteLevel();
    HoldLevel();
    const double built = Time::time();
    EXPECT_EQ(level->Balls().size(), 11u);
    ASSERT_TRUE(RunUntil([&] { return level->Balls().size() == 21u; }, 2.0))
        << "the wait begun on level 1 runs out";
    EXPECT_LT(Time::time() - built, 2.0);
    // The wait is chosen anew at each step, so the first step made on level 2 sets 12 s, and the
    // next ten balls bring 21 to 31.
    EXPECT_EQ(level->BallWaitTime(), 12);
    const double second = Time::time();
    ASSERT_TRUE(RunUntil([&] { return level->Balls().size() == 31u; }, 13.0));
    EXPECT_NEAR(Time::time() - second, 12.0, 1.5 / 60);
}

TEST_F(GameScene, ReSpawnPeriodFollowsTheLevelAtEachStep) {
    const struct {
        int level;
        int wait;
    } cases[] = {{1, 2}, {2, 12}, {19, 12}, {20, 20}, {64, 20}};
    for (const auto& c : cases) {
        StartGame();
        HoldLevel();
        // Set between the start and the first frame, so the routine's first step already sees this
        // level.
        level->level = c.level;
        Frames(1);
        EXPECT_EQ(level->BallWaitTime(), c.wait) << "level " << c.level;
    }
}

TEST_F(GameScene, BoxLookSwitchesEveryTwentyFiveLevelsAndStaysAtSixFromOneHundredFifty) {
    StartGame();
    const struct {
        int level;
        int look;
    } cases[] = {{24, 0},  {25, 1},  {26, 1},  {50, 2},  {75, 3},
                 {100, 4}, {125, 5}, {149, 5}, {150, 6}, {175, 6}};
    for (const auto& c : cases) {
        CompleteLevelInto(c.level);
        EXPECT_EQ(level->BoxLook(), c.look) << "level " << c.level;
        EXPECT_EQ(level->LevelBox()->name, "Box_" + std::to_string(c.look)) << "level " << c.level;
        EXPECT_EQ(trace.Last(TraceEvents::kLevel, "look"), std::to_string(c.look));
    }
}

TEST_F(GameScene, LosingTheLastBallWithoutAVideoEndsTheGameAndStoresNothingOnLevelOne) {
    // With no video to offer, the loss goes straight to game over instead of the reward screen.
    NoVideos();
    StartGame();
    HoldLevel();
    DropIntoFloor(level->Balls().front());
    Frames(3);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_EQ(trace.Last(TraceEvents::kRaise, "name"), "\"OnGameOver\"");
    EXPECT_EQ(trace.Last(TraceEvents::kLost, "tag"), "\"Ball\"");
    EXPECT_EQ(trace.Last(TraceEvents::kLost, "balls"), "0");
    EXPECT_EQ(trace.Last(TraceEvents::kLost, "powerups"), "0");
    EXPECT_FALSE(level->LevelBox()->ActiveSelf());
    EXPECT_FALSE(store.HasKey(StoredKeys::kHighScore)) << "10 is not greater than the default 10";
    // The game-over screen comes one second after the event; the three frames already run put this
    // just past it.
    Run(1.0);
    ASSERT_NE(GameManager::instance->lastScreen, nullptr);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kGameOverScreen);
}

TEST_F(GameScene, APowerUpInPlayKeepsTheLevelUntilItGoesToo) {
    NoVideos();
    StartGame();
    CompleteLevel();  // level 2 throws power-ups with every release
    HoldLevel();
    ASSERT_FALSE(level->curLevelPowerUps.empty());
    for (GameObject* ball : level->levelBalls) DropIntoFloor(ball);
    Frames(3);
    ASSERT_TRUE(level->levelBalls.empty());
    EXPECT_FALSE(game->isGameOver);
    // A copy, so the loop keeps its own list of objects even when lost power-ups are taken out of
    // the controller's list.
    const std::vector<GameObject*> powerUps = level->curLevelPowerUps;
    for (GameObject* p : powerUps) DropIntoFloor(p);
    Frames(3);
    EXPECT_TRUE(game->isGameOver);
    EXPECT_EQ(trace.Last(TraceEvents::kLost, "powerups"), "0");
}

TEST_F(GameScene, FirstLossWithAVideoOffersTheSecondChanceAndTheNextLossEndsTheGame) {
    StartGame();
    HoldLevel();
    DropIntoFloor(level->Balls().front());
    Frames(2);
    EXPECT_FALSE(game->isGameOver);
    // The game stands still while the reward screen waits for an answer.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(GameManager::instance->lastScreen->name, ScreenNames::kRewardScreen);

    level->GiveReward();  // the video was watched to the end
    // Both flags clear once the rebuild is over; dropping balls earlier would fall inside the
    // sequence, where no loss is judged.
    ASSERT_TRUE(RunUntil([&] { return !level->IsSecondChance() && !level->IsLevelComplete(); }, 1.0));
    // The reward rebuilds the same level and does not advance.
    EXPECT_EQ(level->level, 1);
    EXPECT_EQ(trace.Last(TraceEvents::kLevel, "secondChance"), "true");
    HoldLevel();
    for (GameObject* ball : level->levelBalls) DropIntoFloor(ball);
    Frames(2);
    EXPECT_TRUE(game->isGameOver);
    // The clock still runs, so the second loss ended the game without pausing for another offer.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameScene, NewGamePutsThePaddleBackAtItsStartWhereverTheLastGameLeftIt) {
    StartGame();
    GameObject* paddle = level->paddle->gameObject;
    paddle->SetPosition({1.9f, paddle->Position().y, 0.0f});  // near the right wall
    Frames(3);
    // Makes sure the paddle really stayed away from its start, or the last check could pass
    // without a reset.
    ASSERT_FLOAT_EQ(paddle->Position().x, 1.9f);
    StartGame();
    Frames(3);
    EXPECT_FLOAT_EQ(paddle->Position().x, level->paddle->startPos.x);
}

TEST_F(GameScene, NewGameInheritsNoReSpawnRoutineAndNoSecondChanceFlag) {
    StartGame();
    HoldLevel();
    Frames(2);
    // A restart from the pause screen: the old game never ended.
    EventManager::GetInstance()->CallRestart(true);
    EventManager::GetInstance()->CallGameStart();
    // Exactly one: the old game's routine was stopped and the new game's was started.
    EXPECT_EQ(level->RunningRoutines(LevelPlayController::kLevelReInitailize), 1);

    // A restart during the rebuild that follows a watched video.
    level->GiveReward();
    ASSERT_TRUE(level->IsSecondChance());
    // Ten frames, a sixth of a second, leave the rebuild unfinished when the restart comes.
    Frames(10);
    EventManager::GetInstance()->CallRestart(true);
    EventManager::GetInstance()->CallGameStart();
    EXPECT_FALSE(level->IsSecondChance());
    EXPECT_FALSE(level->IsSecondChanceOver());
    CompleteLevel();
    // A second-chance flag left over would make this completion rebuild level 1 instead.
    EXPECT_EQ(level->level, 2) << "the first completed level advances";
}
}  // namespace
