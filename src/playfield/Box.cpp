#include "playfield/Box.h"

#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "platform/GameObject.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/TextMesh.h"
#include "playfield/Brick.h"
#include "playfield/LevelPlayController.h"
#include "playfield/LevelRules.h"
#include "playfield/Tags.h"

namespace {
// A missile takes half of the count that is left, rounded down.
constexpr int kMissileDivisor = 2;
// Strikes right of this x tilt the box one way, the others the other way.
constexpr float kTiltSplitX = 0.1f;
}  // namespace

Box::Box() {
    DefineOperation(kDisableDmgPointText, &Box::DisableDmgPointText);
    bricks.reserve(kBricksReserved);
}

void Box::Start() {
    if (dmgPoint != nullptr) anim = dmgPoint->gameObject->GetComponent<Animator>();
}

void Box::OnEnable() {
    boxExist = true;
    LevelPlayController* flow = LevelPlayController::instance;
    if (flow != nullptr && LevelRules::BricksReturn(flow->level)) {
        // A brick whose group was blown away stays hidden with its group.
        gameObject->GetComponentsInChildren<Brick>(bricks, true);
        for (Brick* brick : bricks) brick->gameObject->SetActive(true);
    }
    UpdateTargetCount();
}

void Box::UpdateTargetCount() {
    LevelPlayController* flow = LevelPlayController::instance;
    if (flow == nullptr) return;
    if (flow->levelTarget < 0) flow->levelTarget = 0;
    const int shown = flow->levelTarget;
    if (countTxt != nullptr) countTxt->SetText(std::to_string(shown));
    Trace::Write(TraceEvents::kCount, [&](TraceEvent& e) { e.Field("value", shown); });
}

void Box::Hit(int dmg, std::string_view by) {
    // A shot still in flight while the level is completed or rebuilt strikes nothing: the count
    // belongs to the level being built.
    if (const LevelPlayController* flow = LevelPlayController::instance;
        flow != nullptr && !flow->BoxTakesHits())
        return;
    // Dropped and raised again so that a hit during the animation of the last one restarts it.
    if (anim != nullptr) anim->SetBool(kHitFlag, false);
    if (dmgPoint != nullptr) dmgPoint->SetText(std::to_string(-dmg));
    if (anim != nullptr) anim->SetBool(kHitFlag, true);
    // Every hit schedules its own clearing; an earlier one may clear a later hit's text.
    Invoke(kDisableDmgPointText, kDmgPointTime);
    Trace::Write(TraceEvents::kHit, [&](TraceEvent& e) { e.Field("dmg", dmg).Field("by", by); });

    LevelPlayController* flow = LevelPlayController::instance;
    if (flow == nullptr) return;
    flow->levelTarget -= dmg;
    UpdateTargetCount();
    if (flow->levelTarget <= 0 && boxExist) {
        EventManager::GetInstance()->CallLevelComplete();
        boxExist = false;
    }
}

void Box::DisableDmgPointText() {
    if (dmgPoint != nullptr) dmgPoint->SetText("");
}

void Box::OnCollisionEnter2D(const Collision2D& col) {
    const std::string& tag = col.tag();
    GameObject* other = col.gameObject;
    if (tag == Tags::kMissile) {
        if (SoundManager* sound = SoundManager::instance)
            sound->PlaySfxMusic(ClipNames::kBomb, other->Position().x);
        LevelPlayController* flow = LevelPlayController::instance;
        const int target = flow != nullptr ? flow->levelTarget : 0;
        Hit(target / kMissileDivisor, tag);
        if (flow != nullptr) flow->CreatePowerBreakParticles(other->Position());
        other->SetActive(false);
        if (flow != nullptr) flow->RemoveBallFromLevelBallsAndPowerUps(other);
    }
    if ((tag == Tags::kBall || tag == Tags::kBullet) && boxRotator != nullptr) {
        rotateAmount = other->Position().x > kTiltSplitX ? kRotateStep : -kRotateStep;
        boxRotator->SetLocalRotation(boxRotator->Rotation() + rotateAmount);
    }
}
