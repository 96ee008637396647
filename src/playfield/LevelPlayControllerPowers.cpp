// The power-up operations of the level flow: throwing power-ups from their pool, the gun's
// bullet template, the ball powers and the pooled bursts.
#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/anim/ParticleSystem.h"
#include "playfield/Ball.h"
#include "playfield/LevelPlayController.h"

namespace {
// Calls `op` on the `Ball` of every active object of `list`, in order.
template <class Op>
void ForEachActiveBall(const std::vector<GameObject*>& list, Op op) {
    for (std::size_t n = 0; n < list.size(); ++n) {
        if (!list[n]->ActiveInHierarchy()) continue;
        if (Ball* ball = list[n]->GetComponent<Ball>()) op(*ball);
    }
}
}  // namespace

void LevelPlayController::CreatePowers() {
    if (LevelRules::AddsPowerUp(level)) ++powerupsCount;
    if (powerupsCount < 1) return;
    const int count = static_cast<int>(powerupsPrefabs.size());
    if (count == 0) return;
    const int gun = GunIndex();
    const Vec3 spawn = ballSpawnPos != nullptr ? ballSpawnPos->Position() : Vec3{};
    // More than the bound in one release would only break the first of them at once.
    const int throws = std::min(powerupsCount, kMaxPowerUpsInPlay);
    for (int n = 0; n < throws; ++n) {
        int i = Random::Range(0, count);
        if (i == gun && bulletPowerCounter >= kMaxGunLevel) {
            // The gun is at its top level: draw among the templates after it instead.
            if (count <= gun + 1) continue;
            i = Random::Range(gun + 1, count);
        }
        const Template* power = powerupsPrefabs[static_cast<std::size_t>(i)];
        if (power == nullptr) continue;
        // The one longest in play makes room, before the pool is asked, so it may be the copy
        // thrown again.
        if (curLevelPowerUps.size() >= static_cast<std::size_t>(kMaxPowerUpsInPlay))
            BreakPowerUp(*curLevelPowerUps.front());
        GameObject* p = GetPowerUP(*power);
        p->SetPosition(spawn);
        p->SetActive(true);
    }
}

int LevelPlayController::GunIndex() const {
    for (std::size_t i = 0; i < powerupsPrefabs.size(); ++i) {
        if (powerupsPrefabs[i] != nullptr && powerupsPrefabs[i]->name == PowerUpKinds::kGun)
            return static_cast<int>(i);
    }
    return -1;
}

GameObject* LevelPlayController::GetPowerUP(const Template& power) {
    for (GameObject* p : levelPowerUps) {
        if (p->name == power.name && !p->ActiveInHierarchy()) {
            curLevelPowerUps.push_back(p);
            return p;
        }
    }
    // A fresh copy at the origin, named as its template so the walk above finds it later; its
    // push comes at its first start, after the caller has moved it to the spawn point.
    GameObject& p = gameObject->GetScene().Instantiate(power, nullptr);
    p.name = power.name;
    p.SetActive(true);
    p.SetParent(powerUpsParent, true);
    levelPowerUps.push_back(&p);
    curLevelPowerUps.push_back(&p);
    return &p;
}

void LevelPlayController::SetBulletPrefab() {
    ++bulletPowerCounter;
    if (bulletPowerCounter > kMaxGunLevel) return;
    // The bullets in flight are of the old template.
    for (GameObject* b : bullets) Discard(b);
    bullets.clear();
    bulletPrefab = Resources::Load(kBulletPrefix + std::to_string(bulletPowerCounter));
}

void LevelPlayController::YellowPower() {
    if (isBallYellow) return;
    isBallYellow = true;
    isBallGreen = false;
    ForEachActiveBall(levelBalls, [](Ball& b) { b.BecomeYellow(); });
}

void LevelPlayController::GreenPower() {
    if (isBallGreen) return;
    isBallYellow = false;
    isBallGreen = true;
    ForEachActiveBall(levelBalls, [](Ball& b) { b.BecomeGreen(); });
}

void LevelPlayController::IncreaseSizePower() {
    if (isIncreaseSize) return;
    isIncreaseSize = true;
    ForEachActiveBall(levelBalls, [](Ball& b) { b.IncreaseSize(); });
}

void LevelPlayController::DecreaseSizePower() {
    if (isDecreaseSize) return;
    isDecreaseSize = true;
    ForEachActiveBall(levelBalls, [](Ball& b) { b.DecreaseSize(); });
}

void LevelPlayController::ResettingBall() {
    ForEachActiveBall(levelBalls, [](Ball& b) { b.ResetBall(); });
}

void LevelPlayController::EndPowers(PowerEnds moment) {
    for (const PowerUpKind& kind : PowerUpKinds::kAll) {
        if (kind.ends != moment) continue;
        switch (kind.gives) {
            case Power::Gun:
                bulletPrefab = nullptr;
                bulletPowerCounter = 0;
                break;
            case Power::YellowBalls:
                isBallYellow = false;
                break;
            case Power::GreenBalls:
                isBallGreen = false;
                break;
            case Power::BigBalls:
                isIncreaseSize = false;
                break;
            case Power::SmallBalls:
                isDecreaseSize = false;
                break;
            // The paddle's size and the two timed helpers end by themselves.
            case Power::None:
            case Power::Expander:
            case Power::Bridge:
            case Power::HelperPaddle:
                break;
        }
    }
}

void LevelPlayController::BreakPowerUp(GameObject& thrown) {
    RemoveBallFromLevelBallsAndPowerUps(&thrown);
    CreatePowerBreakParticles(thrown.Position());
    thrown.SetActive(false);
}

void LevelPlayController::CreatePowerBreakParticles(Vec3 pos) {
    // The last effect when it has finished, else any other that has: reusing only the last made
    // a new effect for every burst while bursts came faster than they fade, and a long game
    // piled up tens of thousands of them.
    ParticleSystem* free = nullptr;
    if (!powerBreakParticles.empty() && !powerBreakParticles.back()->IsPlaying()) {
        free = powerBreakParticles.back();
    } else {
        for (ParticleSystem* ps : powerBreakParticles) {
            if (!ps->IsPlaying()) {
                free = ps;
                break;
            }
        }
    }
    if (free != nullptr) {
        free->gameObject->SetPosition(Vec3{pos.x, pos.y, free->gameObject->Position().z});
        free->Play();
        return;
    }
    if (powerBreakParticlesPrefab == nullptr) return;
    GameObject& burst = gameObject->GetScene().Instantiate(*powerBreakParticlesPrefab, nullptr);
    burst.SetPosition(Vec3{pos.x, pos.y, burst.Position().z});
    burst.SetParent(boxParticleParent, true);
    if (auto* ps = burst.GetComponent<ParticleSystem>()) powerBreakParticles.push_back(ps);
}
