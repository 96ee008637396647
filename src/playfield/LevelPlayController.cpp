#include "playfield/LevelPlayController.h"

#include <algorithm>
#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/PlayFreeze.h"
#include "core/Prefs.h"
#include "core/ScreenRequests.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ads/RewardedAds.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "playfield/GamePlayController.h"
#include "playfield/Paddle.h"

LevelPlayController* LevelPlayController::instance = nullptr;

namespace {
constexpr float kCompletionBurstDelay = 0.3f;  // greeting and shrink, then the box bursts
constexpr float kCompletionNextDelay = 0.5f;   // the burst, then the next level

bool GameIsOver() {
    return GamePlayController::instance != nullptr && GamePlayController::instance->isGameOver;
}
}  // namespace

void LevelPlayController::Discard(GameObject* o) {
    if (o == nullptr || o->IsDestroyed()) return;
    o->SetActive(false);
    o->GetScene().Destroy(*o);
}

LevelPlayController::LevelPlayController() = default;

void LevelPlayController::Awake() {
    instance = this;
}

void LevelPlayController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LevelPlayController::OnEnable() {
    EventManager* events = EventManager::GetInstance();
    events->OnGameStart.Add(this, &LevelPlayController::StartGame);
    events->OnGameOver.Add(this, &LevelPlayController::GameOver);
    events->OnLevelComplete.Add(this, &LevelPlayController::LevelComplete);
}

void LevelPlayController::OnDisable() {
    EventManager* events = EventManager::GetInstance();
    events->OnGameStart.Remove(this, &LevelPlayController::StartGame);
    events->OnGameOver.Remove(this, &LevelPlayController::GameOver);
    events->OnLevelComplete.Remove(this, &LevelPlayController::LevelComplete);
}

void LevelPlayController::StartGame() {
    PreparePools();
    EndPowers(PowerEnds::LevelEnd);
    EndPowers(PowerEnds::GameEnd);
    isLevelComplete = false;
    StopRoutine(kOnLevelComplete);
    // A new game inherits nothing from the one before: a re-spawn routine of the old game
    // would keep releasing balls beside the new one (it ends only at a step that finds the
    // game over, and a restart from pause never sets that), and a second-chance flag left
    // set by a restart during the rebuild after a watched video would make the first
    // completed level rebuild level 1 and withhold this game's second chance.
    StopRoutine(kLevelReInitailize);
    isSecondChance = false;

    startTarget = LevelRules::kFirstTarget;
    level = 1;
    powerupsCount = LevelRules::kStartPowerupsCount;
    isSecondChanceOver = false;
    if (greetingTxt != nullptr) greetingTxt->gameObject->SetActive(false);
    ResetLists();
    UpdateLevelNumber();
    levelTarget = startTarget;
    ShowBest();
    if (paddle != nullptr) {
        paddle->SetPaddle();
        paddle->SetSize();
    }
    CreateLevelBox();
    createBalls(level);
    ballwaitTime = 0;
    SpawnBalls();
    TraceLevel();
    StartRoutine(kLevelReInitailize, LevelReInitailize());
}

void LevelPlayController::LeaveGame() {
    if (GamePlayController::instance != nullptr) GamePlayController::instance->EndPlay();
    StopRoutine(kOnLevelComplete);
    StopRoutine(kLevelReInitailize);
    isLevelComplete = false;
    isSecondChance = false;
    // Out of play without the floor's judgement: nothing of a game that was left is lost,
    // stored or offered.
    for (GameObject* ball : balls) ball->SetActive(false);
    levelBalls.clear();
    for (GameObject* p : levelPowerUps) p->SetActive(false);
    curLevelPowerUps.clear();
    if (levelBox != nullptr) levelBox->SetActive(false);
    if (greetingTxt != nullptr) greetingTxt->gameObject->SetActive(false);
    // The paddle hides its bullets and stops its gun as at a game start.
    if (paddle != nullptr) paddle->SetInitialPaddle();
    EndPowers(PowerEnds::GameEnd);
}

void LevelPlayController::ResetLists() {
    for (GameObject* ball : balls) Discard(ball);
    balls.clear();
    levelBalls.clear();
    for (GameObject* p : levelPowerUps) p->SetActive(false);
    for (GameObject* p : curLevelPowerUps) p->SetActive(false);
    curLevelPowerUps.clear();
    for (GameObject* box : boxes) box->SetActive(false);
}

void LevelPlayController::PreparePools() {
    Scene& scene = gameObject->GetScene();
    const int maxBalls = Rules().MaxBallsInAGame();
    if (ballPrefab != nullptr) scene.Prepare(*ballPrefab, maxBalls);
    balls.reserve(static_cast<std::size_t>(maxBalls));
    levelBalls.reserve(static_cast<std::size_t>(maxBalls) + kSparePowerUps * powerupsPrefabs.size());
    if (ballParent != nullptr) ballParent->ReserveChildren(static_cast<std::size_t>(maxBalls));
    for (int look = 0; look < LevelRules::kBoxLookCount; ++look) {
        if (const Template* box = Resources::Load(kBoxPrefix + std::to_string(look))) scene.Prepare(*box, 1);
    }
    boxes.reserve(LevelRules::kLookSwitchLevels + 1);
    if (boxParent != nullptr) boxParent->ReserveChildren(LevelRules::kBoxLookCount);
    for (int gun = 1; gun <= kMaxGunLevel; ++gun) {
        if (const Template* bullet = Resources::Load(kBulletPrefix + std::to_string(gun)))
            scene.Prepare(*bullet, kSpareBullets);
    }
    bullets.reserve(static_cast<std::size_t>(kSpareBullets));
    for (const Template* power : powerupsPrefabs) {
        if (power != nullptr) scene.Prepare(*power, kSparePowerUps);
    }
    levelPowerUps.reserve(levelPowerUps.size() + kSparePowerUps * powerupsPrefabs.size());
    curLevelPowerUps.reserve(levelPowerUps.capacity());
    if (powerUpsParent != nullptr) powerUpsParent->ReserveChildren(levelPowerUps.capacity());
    // Bursts are kept and played again; more are made only while more play at once.
    if (breakParticlesPrefab != nullptr) scene.Prepare(*breakParticlesPrefab, kSpareBursts);
    if (powerBreakParticlesPrefab != nullptr) scene.Prepare(*powerBreakParticlesPrefab, kSpareBursts);
    boxParticles.reserve(boxParticles.size() + kSpareBursts);
    powerBreakParticles.reserve(powerBreakParticles.size() + kSpareBursts);
    if (boxParticleParent != nullptr) boxParticleParent->ReserveChildren(2 * kSpareBursts);
    // Every object waiting may get a physics body when it is taken.
    scene.GetSystem<PhysicsWorld>().PrepareBodies(scene.PreparedObjects());
}

void LevelPlayController::UpdateLevelNumber() {
    if (levelNum != nullptr) levelNum->SetText(std::to_string(level));
}

void LevelPlayController::ShowBest() {
    if (besttxt != nullptr) {
        besttxt->SetText(
            std::to_string(Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault)));
    }
}

void LevelPlayController::createBalls(int count) {
    if (ballPrefab == nullptr) return;
    Scene& scene = gameObject->GetScene();
    for (int n = 0; n < count; ++n) {
        // Built inactive, so the new ball never enters play before it is released.
        SceneBuild build(scene);
        GameObject& ball = scene.Instantiate(*ballPrefab, ballParent);
        ball.SetActive(false);
        balls.push_back(&ball);
    }
}

void LevelPlayController::SpawnBalls() {
    if (!isSecondChance) {
        const int added = Rules().NewBalls(level);
        if (added > 0) createBalls(added);
    }
    const Vec3 spawn = ballSpawnPos != nullptr ? ballSpawnPos->Position() : Vec3{};
    // Indexed: activating a ball runs its code, which must not see a moving iterator.
    for (std::size_t n = 0; n < balls.size(); ++n) {
        GameObject* ball = balls[n];
        if (ball->ActiveSelf()) continue;
        levelBalls.push_back(ball);
        ball->SetPosition(spawn);
        ball->SetActive(true);
    }
    if (LevelRules::ThrowsPowerUps(level)) CreatePowers();
}

void LevelPlayController::CreateLevelBox() {
    const LevelRules::Look look = LevelRules::LookAt(level);
    if (look == LevelRules::Look::First) {
        boxPrefabIndex = 1;
        SelectBoxPrefab(0);
    } else if (look == LevelRules::Look::Next) {
        // After a second chance on a multiple of 25 the switches run one look ahead, and the
        // one on level 150 would ask for a look 7 that does not exist: the last look stays.
        SelectBoxPrefab(std::min(boxPrefabIndex, LevelRules::kBoxLookCount - 1));
        ++boxPrefabIndex;
    }
    if (!boxes.empty()) {
        levelBox = boxes.front();
        levelBox->SetActive(true);
    } else if (boxPrefab != nullptr) {
        levelBox = &gameObject->GetScene().Instantiate(*boxPrefab, boxParent);
        boxes.push_back(levelBox);
    } else {
        levelBox = nullptr;
    }
}

void LevelPlayController::SelectBoxPrefab(int i) {
    // The list holds the same box once per level it stood in; destroy each object once.
    for (GameObject* box : boxes) Discard(box);
    boxes.clear();
    levelBox = nullptr;
    const std::string name = kBoxPrefix + std::to_string(i);
    boxPrefab = Resources::Load(name);
    boxLook = boxPrefab != nullptr ? i : -1;
}

void LevelPlayController::LevelComplete() {
    // A second completion during the sequence (a bullet that struck the box a second chance
    // kept up) would start the sequence again beside the first: the rebuild then built its
    // level with the count at 0, and the box, having completed once, never completed again.
    if (!BoxTakesHits()) return;
    StartRoutine(kOnLevelComplete, OnLevelComplete());
}

bool LevelPlayController::BoxTakesHits() const {
    return !isLevelComplete && !PlayFreeze::Holds(Freeze::SecondChance) && !GameIsOver();
}

Routine LevelPlayController::OnLevelComplete() {
    isLevelComplete = true;
    if (paddle != nullptr) paddle->DecreasePaddleSize();
    if (LevelRules::ShowsGreeting(level) && greetingTxt != nullptr && !greetings.empty()) {
        greetingTxt->SetText(
            greetings[static_cast<std::size_t>(Random::Range(0, static_cast<int>(greetings.size())))]);
        greetingTxt->gameObject->SetActive(true);
    }
    co_await WaitForSeconds{kCompletionBurstDelay};
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic(ClipNames::kBoxBurst);
    if (!isSecondChance && levelBox != nullptr) {
        levelBox->SetActive(false);
        CreateBoxParticles();
    }
    if (levelBox != nullptr) boxes.push_back(levelBox);
    ResettingBall();
    EndPowers(PowerEnds::LevelEnd);
    co_await WaitForSeconds{kCompletionNextDelay};
    CreateNewLevel();
}

void LevelPlayController::CreateBoxParticles() {
    if (!boxParticles.empty() && !boxParticles.back()->IsPlaying()) {
        boxParticles.back()->Play();
        return;
    }
    if (breakParticlesPrefab == nullptr) return;
    GameObject& burst = gameObject->GetScene().Instantiate(*breakParticlesPrefab, boxParticleParent);
    if (auto* ps = burst.GetComponent<ParticleSystem>()) boxParticles.push_back(ps);
}

void LevelPlayController::CreateNewLevel() {
    if (GamePlayController::instance != nullptr) GamePlayController::instance->ChangeBg();
    if (!isSecondChance) {
        ++level;
        startTarget += Random::Range(LevelRules::kTargetStepMin, LevelRules::kTargetStepMaxExclusive);
        levelTarget = startTarget;
    }
    SetHighScore();
    UpdateLevelNumber();
    isLevelComplete = false;
    CreateLevelBox();
    SpawnBalls();
    TraceLevel();
    isSecondChance = false;
}

void LevelPlayController::SetHighScore() {
    const int stored = Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault);
    if (level * kScorePerLevel <= stored) return;
    Prefs::SetInt(StoredKeys::kHighScore, level * kScorePerLevel);
    ShowBest();
    if (GamePlayController::instance != nullptr) GamePlayController::instance->Unlock_Acheievemnt(level);
}

void LevelPlayController::GameOver() {
    SetHighScore();
    EndPowers(PowerEnds::GameEnd);
    if (levelBox != nullptr) levelBox->SetActive(false);
}

Routine LevelPlayController::LevelReInitailize() {
    for (;;) {
        co_await WaitForSeconds{static_cast<double>(ballwaitTime)};
        if (GameIsOver()) co_return;
        ballwaitTime = LevelRules::RespawnWait(level);
        SpawnBalls();
    }
}

void LevelPlayController::RemoveBallFromLevelBallsAndPowerUps(GameObject* removableObject) {
    if (auto it = std::find(levelBalls.begin(), levelBalls.end(), removableObject); it != levelBalls.end()) {
        levelBalls.erase(it);
    }
    if (auto it = std::find(curLevelPowerUps.begin(), curLevelPowerUps.end(), removableObject);
        it != curLevelPowerUps.end()) {
        curLevelPowerUps.erase(it);
    }
    Trace::Write(TraceEvents::kLost, [&](TraceEvent& e) {
        e.Field("name", removableObject != nullptr ? removableObject->name : std::string());
        e.Field("tag", removableObject != nullptr ? removableObject->tag : std::string());
        e.Field("balls", static_cast<int>(levelBalls.size()));
        e.Field("powerups", static_cast<int>(curLevelPowerUps.size()));
    });
    if (isLevelComplete || !levelBalls.empty() || !curLevelPowerUps.empty()) return;
    // A game that is over, or that the player has left, is judged no more: a ball of it that
    // fell later raised a second game over, or an offer over the menu.
    if (GameIsOver()) return;
    if (!RewardedVideoReady() || isSecondChance || isSecondChanceOver) {
        EventManager::GetInstance()->CallGameOver();
        return;
    }
    PlayFreeze::Hold(Freeze::SecondChance);
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->RewardScreen();
}

bool LevelPlayController::RewardedVideoReady() const {
    const RewardedAds* ads = RewardedAds::Find(gameObject->GetScene().GetEngine());
    if (ads == nullptr || !ads->IsReady(kRewardedVideo)) return false;
    // An offer needs its screen: without one the game would stand frozen behind nothing, so a
    // scene without the reward screen ends the game instead.
    const ScreenRequests* screens = ScreenRequests::instance;
    return screens != nullptr && screens->CanShowRewardScreen();
}

void LevelPlayController::TraceLevel() const {
    Trace::Write(TraceEvents::kLevel, [&](TraceEvent& e) {
        e.Field("level", level);
        e.Field("target", levelTarget);
        e.Field("look", boxLook);
        e.Field("balls", static_cast<int>(levelBalls.size()));
        e.Field("secondChance", isSecondChance);
    });
}
