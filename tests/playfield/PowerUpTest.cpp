// Power-ups on the real scene: what each power gives when a paddle catches it, what breaks a
// power-up, how many each release throws and how many may be in play at once, the gun levels,
// the ball powers within a level and the pooled bursts.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../content/GameSceneFixture.h"
#include "core/PlayFreeze.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TraceEvents.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Ball.h"
#include "playfield/Paddle.h"
#include "playfield/PowerUp.h"
#include "playfield/PowerUpKinds.h"

namespace {

// Fixture for power-ups in the started game: a test either drops one onto a catcher through the
// physics, or calls the level's methods directly and looks at its lists, its flags and the trace.
class PowerUps : public gamescene::GameScene {
protected:
    void SetUp() override {
        GameScene::SetUp();
        StartGame();
        HoldLevel();
        game->bridge->SetActive(true);  // no ball leaves play meanwhile
        paddle = level->paddle->gameObject;
    }

    /// A power-up of template `name` falling onto `catcher` after its throw's push.
    GameObject& DropOnto(const char* name, GameObject& catcher, float dx = 0.0f) {
        const Template* t = engine.Templates().Find(name);
        EXPECT_NE(t, nullptr) << name;
        // The first frame is spent 2 units above the catcher, because the push comes with the
        // first start. Position and velocity are set only afterwards, which overrides the push:
        // from 0.7 above at 4 units a second the two meet within 0.2 s. dx shifts the fall
        // sideways, to hit a wide catcher away from its centre.
        GameObject& p = engine.CurrentScene().Instantiate(*t);
        p.SetPosition(catcher.Position() + Vec3{0.0f, 2.0f, 0.0f});
        Frames(1);  // first start: the push
        p.SetPosition(catcher.Position() + Vec3{dx, 0.7f, 0.0f});
        p.GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -4.0f});
        return p;
    }

    /// Drops a power-up onto `catcher` and waits for the catch.
    void Catch(const char* name, GameObject* catcher = nullptr) {
        // Null stands for the player's paddle, since a default argument cannot name a member.
        GameObject& p = DropOnto(name, catcher != nullptr ? *catcher : *paddle);
        // Inactive only means gone: a power-up that breaks goes inactive too. A test that must
        // tell the two apart looks for kCatch in the trace.
        ASSERT_TRUE(RunUntil([&] { return !p.ActiveSelf(); }, 1.0)) << name << " was not caught";
    }

    std::vector<Ball*> BallsInPlay() const {
        std::vector<Ball*> out;
        // Switched-off entries are passed over. Tests take the first with at(0), which throws when
        // no ball is in play.
        for (GameObject* b : level->levelBalls) {
            if (b->ActiveInHierarchy()) out.push_back(b->GetComponent<Ball>());
        }
        return out;
    }

    GameObject* paddle = nullptr;
};

TEST_F(PowerUps, EachPowerActsWhenThePaddleCatchesIt) {
    Ball* ball = BallsInPlay().at(0);
    const Vec3 start = ball->StartScale();
    // The rows run in order on one level and one ball, and the later ones build on the earlier:
    // the small ball's size is start × 1.25 × 0.65 because the enlarging row came before it.
    const struct {
        const char* name;
        const char* power;
        std::function<void()> check;
    } cases[] = {
        {PowerUpKinds::kExpander, "isExpander", [&] { EXPECT_FLOAT_EQ(paddle->LocalScale().x, 1.2f); }},
        {PowerUpKinds::kGun, "isGun",
         [&] {
             EXPECT_EQ(level->BulletPowerCounter(), 1);
             ASSERT_NE(level->bulletPrefab, nullptr);
             EXPECT_EQ(level->bulletPrefab->name, "Bullet_1");
             // The catch only loads the bullet; the paddle needs frames of its own to fire it.
             Frames(2);
             EXPECT_EQ(level->bullets.size(), 1u) << "the paddle fires";
         }},
        {PowerUpKinds::kBridge, "isBridge", [&] { EXPECT_TRUE(game->bridge->ActiveSelf()); }},
        {PowerUpKinds::kYellowBalls, "isYellowPower",
         [&] {
             EXPECT_EQ(ball->dmg, 3);
             // The colour is 255, 235, 4 in bytes: 235 / 255 = 0.92156863 and 4 / 255 =
             // 0.015686275.
             EXPECT_EQ(ball->rend->color, (Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
         }},
        {PowerUpKinds::kHelperPaddle, "isHelperPaddlePower",
         [&] { EXPECT_TRUE(game->helperPaddle->ActiveSelf()); }},
        {PowerUpKinds::kGreenBalls, "isGreenPower", [&] { EXPECT_EQ(ball->dmg, 5); }},
        {PowerUpKinds::kBigBalls, "isBallIncreasePower",
         [&] {
             EXPECT_EQ(ball->dmg, 4);
             EXPECT_FLOAT_EQ(ball->gameObject->LocalScale().x, start.x * 1.25f);
         }},
        {PowerUpKinds::kSmallBalls, "isBallDecraesePower",
         [&] {
             EXPECT_EQ(ball->dmg, 1);
             EXPECT_FLOAT_EQ(ball->gameObject->LocalScale().x, start.x * 1.25f * 0.65f);
         }},
    };
    // SetUp switched the bridge on; left so, the bridge row would pass without any effect from the
    // catch.
    game->bridge->SetActive(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catch(c.name);
        // Trace values are compared as JSON text, so the quotes belong to them, and powers is a
        // list with one entry.
        EXPECT_EQ(trace.Last(TraceEvents::kCatch, "name"), "\"" + std::string(c.name) + "\"");
        EXPECT_EQ(trace.Last(TraceEvents::kCatch, "powers"), "[\"" + std::string(c.power) + "\"]");
        EXPECT_EQ(trace.Last(TraceEvents::kSfx, "clip"), "\"Power\"");
        c.check();
        ball->gameObject->SetPosition({0.0f, 2.5f, 0.0f});  // keep the ball away from the floor
    }
}

TEST_F(PowerUps, ExpanderGrowsToTheFieldsWidthResetsASmallPaddleAndSizesFromTheHelperPaddle) {
    // Each catch multiplies by 1.2, so two of them take the paddle from 1 to 1.44.
    Catch(PowerUpKinds::kExpander);
    Catch(PowerUpKinds::kExpander);
    EXPECT_NEAR(paddle->LocalScale().x, 1.44f, 1e-5f);
    EXPECT_NEAR(paddle->LocalScale().y, 1.44f, 1e-5f);

    // Growth stops at about the field's width, keeping the paddle's proportions.
    const float widest = level->paddle->maxScaleX;
    // The limit must lie above 1.44, or the two catches before would already have been cut short.
    ASSERT_GT(widest, 1.44f);
    // 0.9 × 1.2 = 1.08 of the limit, so this catch would overshoot if it were not held back. The
    // one after it starts at the limit and must change nothing.
    paddle->SetLocalScale(Vec3{1, 1, 1} * (widest * 0.9f));
    Catch(PowerUpKinds::kExpander);
    EXPECT_NEAR(paddle->LocalScale().x, widest, 1e-4f);
    EXPECT_NEAR(paddle->LocalScale().y, widest, 1e-4f);
    Catch(PowerUpKinds::kExpander);
    EXPECT_NEAR(paddle->LocalScale().x, widest, 1e-4f);

    // A paddle smaller than 1 goes straight back to 1, not to 0.59049 × 1.2 = 0.7086.
    paddle->SetLocalScale(Vec3{1, 1, 1} * 0.59049f);  // five completed levels
    Catch(PowerUpKinds::kExpander);
    EXPECT_EQ(paddle->LocalScale(), (Vec3{1, 1, 1}));

    game->EnableHelperPaddle();
    GameObject* helper = game->helperPaddle;
    Run(1.6);  // clear of the player's paddle
    // The player's paddle stands at 1 after the reset, so growing from its own size would give
    // 1.2; 0.8 × 1.2 = 0.96 can only come from the helper.
    helper->SetLocalScale({0.8f, 0.8f, 1.0f});
    Catch(PowerUpKinds::kExpander, helper);
    EXPECT_FLOAT_EQ(paddle->LocalScale().x, 0.96f) << "sized from the paddle that caught it";
}

TEST_F(PowerUps, OnlyTheBoxWallsAndBricksLetAPowerUpBounceOn) {
    GameObject& onBox = DropOnto(PowerUpKinds::kGun, *level->LevelBox());
    // Placed again, higher and a little off centre, but with the fall speed DropOnto gave it.
    onBox.SetPosition(level->LevelBox()->Position() + Vec3{0.3f, 1.2f, 0.0f});
    // Cleared so that the wait ends at a sound made by the hit, not at an earlier one. The later
    // check for no catch covers everything from here on, box and bridge alike.
    trace.Clear();
    ASSERT_TRUE(RunUntil([&] { return !trace.Of(TraceEvents::kSfx).empty(); }, 1.0));
    EXPECT_EQ(trace.Last(TraceEvents::kSfx, "clip"), "\"Power\"");
    // The box plays the same clip as a catch, so the sound proves only contact. After one more
    // frame, being active and moving upwards shows the bounce.
    Frames(1);
    EXPECT_TRUE(onBox.ActiveSelf()) << "bounced off the box";
    EXPECT_GT(onBox.GetComponent<Rigidbody2D>()->Velocity().y, 0.0f);
    // Taken away so that it cannot fall on to the paddle and raise the gun counter during the
    // bridge half.
    onBox.SetActive(false);

    GameObject& onBridge = DropOnto(PowerUpKinds::kGun, *game->bridge, 2.0f);  // beside the paddle
    ASSERT_TRUE(RunUntil([&] { return !onBridge.ActiveSelf(); }, 1.0));
    EXPECT_EQ(level->BulletPowerCounter(), 0) << "broken on the bridge, nothing given";
    EXPECT_TRUE(trace.Of(TraceEvents::kCatch).empty());
    EXPECT_FALSE(level->PowerBreakParticles().empty());
}

TEST_F(PowerUps, ReleasesThrowTwoFromTheSpawnPointAndOneMoreAtEveryReleaseOnATwentiethLevel) {
    const Vec3 spawn = level->ballSpawnPos->Position();
    level->level = 2;
    level->CreatePowers();
    ASSERT_EQ(level->curLevelPowerUps.size(), 2u);
    for (GameObject* p : level->curLevelPowerUps) {
        EXPECT_TRUE(p->ActiveSelf());
        // No frame has run since the release, so the power-ups are still exactly at the spawn
        // point.
        EXPECT_EQ(p->Position(), spawn);
    }
    // The extra throws add up and stay: two releases on level 20 give 3 and then 4, level 21 keeps
    // 4, and level 40 makes it 5.
    const struct {
        int level;
        std::size_t thrown;
    } releases[] = {{20, 3}, {20, 4}, {21, 4}, {40, 5}};
    // BreakPowerUp takes its object out of curLevelPowerUps, which is what lets the loop below
    // end.
    for (const auto& r : releases) {
        // Each release on a clear field, so the bound on what is in play takes no part.
        while (!level->curLevelPowerUps.empty()) level->BreakPowerUp(*level->curLevelPowerUps.back());
        level->level = r.level;
        level->CreatePowers();
        EXPECT_EQ(level->curLevelPowerUps.size(), r.thrown) << "level " << r.level;
    }
}

TEST_F(PowerUps, AThrowPastTheBoundBreaksWhatHasBeenInPlayLongestAndAReleaseThrowsNoMoreThanIt) {
    constexpr auto kBound = static_cast<std::size_t>(LevelPlayController::kMaxPowerUpsInPlay);
    level->levelBalls.clear();  // only thrown objects in play: a wrong removal would lose the level
    // On a twentieth level each release is one larger than the last, so the field fills quickly.
    level->level = 20;
    while (level->curLevelPowerUps.size() < kBound) level->CreatePowers();
    // Fill exactly to the bound, then note who came first.
    while (level->curLevelPowerUps.size() > kBound) level->BreakPowerUp(*level->curLevelPowerUps.back());
    const std::vector<GameObject*> before = level->curLevelPowerUps;
    const Vec3 oldestAt{-1.5f, 2.0f, 0.0f};
    // Put at a spot of its own, so that its burst can be told from those of the others.
    before[0]->SetPosition(oldestAt);
    // Level 21 adds nothing to the count, so PowerupsCount read before the release is still the
    // number it throws.
    level->level = 21;
    trace.Clear();
    const int thrown = level->PowerupsCount();
    level->CreatePowers();
    ASSERT_EQ(level->curLevelPowerUps.size(), kBound);
    // The oldest left, in order, as many as came in; the rest are still in play.
    const auto left = static_cast<std::size_t>(thrown);
    // The list runs from oldest to newest. If 4 are thrown, entries 0 to 3 are gone and entry 4
    // onwards must still be there.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool kept = std::find(level->curLevelPowerUps.begin(), level->curLevelPowerUps.end(),
                                    before[i]) != level->curLevelPowerUps.end();
        EXPECT_EQ(kept, i >= left) << "the " << i << "th thrown";
    }
    EXPECT_EQ(trace.Of(TraceEvents::kLost).size(), left);
    bool burstAtOldest = false;
    for (const ParticleSystem* ps : level->PowerBreakParticles()) {
        // Effects stay in the list after they finish, so the match must also be playing.
        burstAtOldest |= ps->IsPlaying() && ps->gameObject->Position().XY() == oldestAt.XY();
    }
    EXPECT_TRUE(burstAtOldest) << "it bursts where it was, as a broken power-up does";
    EXPECT_FALSE(game->isGameOver);
    EXPECT_FALSE(PlayFreeze::Holds(Freeze::SecondChance)) << "making room never loses the level";

    // However many a release would throw, at most the bound come in.
    level->level = 40;
    // Level 40 raises the count by one at each release, so after 30 of them it is well past the
    // bound.
    for (int n = 0; n < 30; ++n) level->CreatePowers();
    EXPECT_GT(level->PowerupsCount(), LevelPlayController::kMaxPowerUpsInPlay);
    trace.Clear();
    level->CreatePowers();
    EXPECT_EQ(level->curLevelPowerUps.size(), kBound);
    // A full field is replaced exactly once. More losses than the bound would mean that the
    // release had pushed out its own power-ups.
    EXPECT_EQ(trace.Of(TraceEvents::kLost).size(), kBound) << "each of the last release's made room for one";
}

TEST_F(PowerUps, APooledPowerUpIsThrownAgainInsteadOfANewCopy) {
    level->level = 2;
    // With a single kind to draw from, whichever power-up is drawn fits the pooled ones.
    level->powerupsPrefabs = {engine.Templates().Find(PowerUpKinds::kBridge)};
    level->CreatePowers();
    // A copy of the list, so the loop can take objects out of the level's lists without disturbing
    // its own walk. LevelPowerUps keeps those out of play, while curLevelPowerUps holds the ones
    // in play.
    const std::vector<GameObject*> first = level->LevelPowerUps();
    ASSERT_EQ(first.size(), 2u);
    for (GameObject* p : first) {
        // Both steps are needed to make one free for reuse: off the lists of what is in play, and
        // inactive.
        level->RemoveBallFromLevelBallsAndPowerUps(p);
        p->SetActive(false);
    }
    level->CreatePowers();
    // Equal pointers in equal order show that no new copy was made.
    EXPECT_EQ(level->LevelPowerUps(), first);
    EXPECT_EQ(level->curLevelPowerUps, first);
}

TEST_F(PowerUps, GunLevelsLoadBullet1To5ClearOldBulletsAndTheTopLevelStopsGunThrows) {
    for (int n = 1; n <= 5; ++n) {
        // A plain object is enough here: only whether the list is emptied matters. Bullets of the
        // former level must go, or the gun would reuse them in place of the new prefab.
        level->bullets.push_back(&engine.CurrentScene().CreateObject("old bullet"));
        level->SetBulletPrefab();
        EXPECT_TRUE(level->bullets.empty()) << "gun level " << n;
        ASSERT_NE(level->bulletPrefab, nullptr);
        EXPECT_EQ(level->bulletPrefab->name, "Bullet_" + std::to_string(n));
    }
    level->bullets.push_back(&engine.CurrentScene().CreateObject("kept bullet"));
    // The sixth call finds the gun at its top level: the prefab stays, and so do the bullets,
    // which still match it.
    level->SetBulletPrefab();
    EXPECT_EQ(level->bulletPrefab->name, "Bullet_5");
    EXPECT_EQ(level->bullets.size(), 1u);

    // A fixed seed makes the draws repeatable. 40 releases of two give 80 throws, none of which
    // may be a gun.
    Random::Seed(3);
    level->level = 2;
    for (int i = 0; i < 40; ++i) level->CreatePowers();
    for (GameObject* p : level->LevelPowerUps()) EXPECT_NE(p->name, PowerUpKinds::kGun);
}

TEST_F(PowerUps, TheGunAtItsTopLevelIsFoundByNameWhereverItStandsInTheDraw) {
    // The gun first: a top-level gun drawn is replaced by a draw among all the others.
    std::vector<const Template*>& order = level->powerupsPrefabs;
    const auto gun = std::find_if(order.begin(), order.end(),
                                  [](const Template* t) { return t->name == PowerUpKinds::kGun; });
    ASSERT_NE(gun, order.end());
    // Moves the gun to the front and keeps the others in order: A, B, gun, C becomes gun, A, B, C.
    // The iterator points at another entry afterwards, so the next check reads front().
    std::rotate(order.begin(), gun, gun + 1);
    ASSERT_EQ(order.front()->name, PowerUpKinds::kGun);
    for (int n = 0; n < LevelPlayController::kMaxGunLevel; ++n) level->SetBulletPrefab();
    Random::Seed(5);
    level->level = 2;
    std::set<std::string> thrown;
    for (int i = 0; i < 60; ++i) level->CreatePowers();
    for (GameObject* p : level->LevelPowerUps()) thrown.insert(p->name);
    EXPECT_EQ(thrown.count(PowerUpKinds::kGun), 0u);
    // Two throws in each of 60 releases give the other kinds ample chance to turn up; one that the
    // replacement draw could not reach would leave the set short.
    EXPECT_EQ(thrown.size(), PowerUpKinds::kAll.size() - 1) << "every other kind can still come";
}

// Reads the table alone, so it needs neither the fixture nor a running game.
TEST(PowerUpKinds, EveryPowerIsGivenByOneRowThatSaysWhatEndsItAndHowTheTraceNamesIt) {
    std::set<Power> given;
    std::set<std::string> names;
    // By reference, because Giving is checked below by address and a copy of the row would not
    // match.
    for (const PowerUpKind& kind : PowerUpKinds::kAll) {
        // insert reports false in second when the name is already there, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name << " twice";
        // A row without a power must have no trace flag and nothing that ends it; the checks
        // further down apply only to rows that give one.
        if (kind.gives == Power::None) {
            EXPECT_EQ(kind.traceFlag, nullptr) << kind.name;
            EXPECT_EQ(kind.ends, PowerEnds::Nothing) << kind.name;
            EXPECT_NE(kind.body, PowerUpKind::Body::Disk) << kind.name << ": a disk without a power";
            continue;
        }
        EXPECT_TRUE(given.insert(kind.gives).second) << kind.name << " gives a power another row gives";
        EXPECT_EQ(PowerUpKinds::Giving(kind.gives), &kind);
        ASSERT_NE(kind.traceFlag, nullptr) << kind.name;
        EXPECT_NE(kind.ends, PowerEnds::Nothing) << kind.name;
    }
    EXPECT_EQ(given.size(), 8u) << "the eight powers";
    EXPECT_EQ(PowerUpKinds::Find("PowerUp_None"), nullptr);
}

TEST_F(PowerUps, BallPowersActOncePerLevelAndYellowAndGreenTakeTurns) {
    Ball* ball = BallsInPlay().at(0);
    const Vec3 start = ball->StartScale();
    level->YellowPower();
    level->IncreaseSizePower();
    level->IncreaseSizePower();
    EXPECT_FLOAT_EQ(ball->gameObject->LocalScale().x, start.x * 1.25f) << "enlarging acts once";
    // Green frees yellow to act again, so the second YellowPower takes effect although yellow was
    // used before. The change of colour also puts the ball back to its start size.
    level->GreenPower();
    level->YellowPower();
    EXPECT_EQ(ball->dmg, 3);
    EXPECT_EQ(ball->gameObject->LocalScale(), start);
    level->IncreaseSizePower();  // flag still set: nothing
    // Works from the start size, 0.65, and not from 1.25 × 0.65 = 0.8125, since the enlargement is
    // gone although its flag remains.
    level->DecreaseSizePower();
    EXPECT_FLOAT_EQ(ball->gameObject->LocalScale().x, start.x * 0.65f);
    EXPECT_EQ(ball->dmg, 1);
    EXPECT_EQ(ball->rend->color, ball->sizeBallColor[1]);

    // A ball released after the catch comes in plain and stays so this level.
    ball->ResetBall();
    // The yellow flag is still set from before, so the call does nothing to the reset ball.
    level->YellowPower();
    EXPECT_EQ(ball->dmg, 1);

    // The level's end returns every ball to plain and clears the flags.
    CompleteLevel();
    HoldLevel();
    EXPECT_EQ(ball->dmg, ball->Damage);
    EXPECT_FALSE(level->isBallYellow || level->isBallGreen || level->isIncreaseSize || level->isDecreaseSize);
    // With the flag cleared by the level's end, yellow acts again and gives its 3.
    level->YellowPower();
    EXPECT_EQ(ball->dmg, 3);
}

TEST_F(PowerUps, BurstsReuseTheLastEffectOnceItHasFinished) {
    // No time passes between the two calls, so the first effect is still playing and the second
    // needs one of its own.
    level->CreatePowerBreakParticles({1.0f, 1.0f, 0.0f});
    level->CreatePowerBreakParticles({-1.0f, 1.0f, 0.0f});
    ASSERT_EQ(level->PowerBreakParticles().size(), 2u) << "the first still plays";
    Run(1.5);
    ParticleSystem* last = level->PowerBreakParticles().back();
    EXPECT_FALSE(last->IsPlaying());
    // Only the last effect is looked at for reuse: the list stays at two, and that same effect
    // moves to the new spot and plays again.
    level->CreatePowerBreakParticles({0.5f, -2.0f, 0.0f});
    EXPECT_EQ(level->PowerBreakParticles().size(), 2u);
    EXPECT_TRUE(last->IsPlaying());
    EXPECT_NEAR(last->gameObject->Position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(last->gameObject->Position().y, -2.0f, 1e-5f);
}
}  // namespace
