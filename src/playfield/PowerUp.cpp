/*
 * Gives a thrown body a random push and settles what each contact does. A bounce leaves it in
 * play, a paddle contact first applies the power and writes a trace, and anything else goes
 * straight to the break. The powers act through the level flow, the game controller or the main
 * paddle, so a catch does nothing for a power whose target is absent.
 */
#include "playfield/PowerUp.h"

#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "playfield/Tags.h"

void PowerUp::Start() {
    // Also marks the object as started: `OnEnable` pushes only when this is set, so fetching it
    // before the first enable would push a new power-up twice.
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
    // x may go either way, but y is at least 0.3, so the push has an upward part.
    rb->AddImpulse(Vec2{x, y});
}

void PowerUp::OnCollisionEnter2D(const Collision2D& col) {
    // Comes before the tag test, so bounces sound as well as catches.
    if (SoundManager::instance != nullptr)
        SoundManager::instance->PlaySfxMusic(ClipNames::kPower, gameObject->Position().x);
    const std::string& tag = col.tag();
    if (tag == Tags::kBox || tag == Tags::kBoundary || tag == Tags::kBrick) return;  // bounces on
    if (tag == Tags::kPaddle || tag == Tags::kHelperPaddle) GivePowerToPAddle(col);
    if (LevelPlayController* level = LevelPlayController::instance) {
        level->BreakPowerUp(*gameObject);
    } else {
        gameObject->SetActive(false);
    }
}

void PowerUp::GivePowerToPAddle(const Collision2D& col) {
    LevelPlayController* level = LevelPlayController::instance;
    GamePlayController* game = GamePlayController::instance;
    switch (power) {
        case Power::None:
            break;
        case Power::Expander:
            if (level != nullptr && level->paddle != nullptr) {
                // Sized from whichever paddle caught it, so the helper paddle's scale counts too.
                const Vec3 s = col.gameObject->LocalScale();
                // Five shrinks by 0.9 from 1.0 give about 0.59, so the next catch restores the
                // start scale; at 1.0 a catch gives 1.2 on all axes, cut back in proportion if x
                // passes `maxScaleX`.
                if (s.x > kExpanderResetScale) {
                    level->paddle->gameObject->SetLocalScale(level->paddle->LimitScale(s * kExpanderFactor));
                } else {
                    level->paddle->SetSize();
                }
            }
            break;
        case Power::Gun:
            // No shot is started here: `Paddle::FollowInput` starts the routine once it sees a
            // `bulletPrefab`.
            if (level != nullptr) level->SetBulletPrefab();
            break;
        case Power::Bridge:
            if (game != nullptr) game->EnableBridge();
            break;
        case Power::YellowBalls:
            if (level != nullptr) level->YellowPower();
            break;
        case Power::HelperPaddle:
            if (game != nullptr) game->EnableHelperPaddle();
            break;
        case Power::GreenBalls:
            if (level != nullptr) level->GreenPower();
            break;
        case Power::BigBalls:
            if (level != nullptr) level->IncreaseSizePower();
            break;
        case Power::SmallBalls:
            if (level != nullptr) level->DecreaseSizePower();
            break;
    }

    Trace::Write(TraceEvents::kCatch, [&](TraceEvent& e) {
        // Null for `Power::None`, which writes `[]`. A row that gives a power needs a `traceFlag`,
        // since it is quoted without a null check.
        const PowerUpKind* kind = PowerUpKinds::Giving(power);
        e.Field("name", gameObject->name);
        e.RawField("powers",
                   kind != nullptr ? "[" + TraceEvent::Quote(kind->traceFlag) + "]" : std::string("[]"));
    });
}
