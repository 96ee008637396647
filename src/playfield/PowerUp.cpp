#include "playfield/PowerUp.h"

#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "playfield/Tags.h"

void PowerUp::Start() {
    rb = gameObject->GetComponent<Rigidbody2D>();
    Push();
}

void PowerUp::OnEnable() {
    // A pooled power-up thrown again; a new one gets its push at its first start.
    if (rb != nullptr) Push();
}

void PowerUp::Push() {
    if (rb == nullptr) return;
    const float x = Random::Range(-kPushX, kPushX);
    const float y = Random::Range(kPushMinY, kPushMaxY);
    rb->AddImpulse(Vec2{x, y});
}

void PowerUp::OnCollisionEnter2D(const Collision2D& col) {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic(ClipNames::kPower);
    const std::string& tag = col.tag();
    if (tag == Tags::kBox || tag == Tags::kBoundary || tag == Tags::kBrick) return;  // bounces on
    if (tag == Tags::kPaddle || tag == Tags::kHelperPaddle) GivePowerToPAddle(col);
    LevelPlayController* level = LevelPlayController::instance;
    if (level != nullptr) {
        level->RemoveBallFromLevelBallsAndPowerUps(gameObject);
        level->CreatePowerBreakParticles(gameObject->Position());
    }
    gameObject->SetActive(false);
}

void PowerUp::GivePowerToPAddle(const Collision2D& col) {
    LevelPlayController* level = LevelPlayController::instance;
    GamePlayController* game = GamePlayController::instance;
    if (isExpander && level != nullptr && level->paddle != nullptr) {
        // Sized from whichever paddle caught it, so the helper paddle's scale counts too.
        const Vec3 s = col.gameObject->LocalScale();
        if (s.x > kExpanderResetScale) {
            level->paddle->gameObject->SetLocalScale(level->paddle->LimitScale(s * kExpanderFactor));
        } else {
            level->paddle->SetSize();
        }
    }
    if (isGun && level != nullptr) level->SetBulletPrefab();
    if (isBridge && game != nullptr) game->EnableBridge();
    if (isYellowPower && level != nullptr) level->YellowPower();
    if (isHelperPaddlePower && game != nullptr) game->EnableHelperPaddle();
    if (isGreenPower && level != nullptr) level->GreenPower();
    if (isBallIncreasePower && level != nullptr) level->IncreaseSizePower();
    if (isBallDecraesePower && level != nullptr) level->DecreaseSizePower();

    Trace::Write("catch", [&](TraceEvent& e) {
        const std::pair<bool, const char*> flags[] = {
            {isExpander, "isExpander"},       {isGun, "isGun"},
            {isBridge, "isBridge"},           {isYellowPower, "isYellowPower"},
            {isHelperPaddlePower, "isHelperPaddlePower"}, {isGreenPower, "isGreenPower"},
            {isBallIncreasePower, "isBallIncreasePower"}, {isBallDecraesePower, "isBallDecraesePower"},
        };
        std::string powers = "[";
        for (const auto& [on, name] : flags) {
            if (!on) continue;
            if (powers.size() > 1) powers += ",";
            powers += TraceEvent::Quote(name);
        }
        powers += "]";
        e.Field("name", gameObject->name);
        e.RawField("powers", powers);
    });
}
