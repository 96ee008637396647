/*
 * Turns each contact into a new velocity and, on the box, into damage, choosing the case by the
 * two objects' tags. Start caches the body and the scale that later resets return to, and pooled
 * balls go through the same initialisation when enabled again. The damage held in dmg is shared:
 * the power-up looks and the boost steps write it, and the next box hit spends it.
 */
#include "playfield/Ball.h"

#include <algorithm>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Box.h"
#include "playfield/LevelPlayController.h"
#include "playfield/LevelRules.h"
#include "playfield/Tags.h"

namespace {
constexpr Color kYellow = Color::Rgb8(255, 235, 4);
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr int kYellowDamage = 3;
constexpr int kGreenDamage = 5;
constexpr int kIncreasedDamage = 4;
constexpr int kDecreasedDamage = 1;
constexpr float kIncreaseFactor = 1.25f;
constexpr float kDecreaseFactor = 0.65f;

// The box slows a ball a little compared with the paddles.
constexpr float kBoxSpeedReduction = 1.5f;

// First push of a released ball from level 2 on: x then y, drawn in that order.
constexpr float kPushMaxX = 0.355f;
constexpr float kPushMinY = 0.3f;
constexpr float kPushMaxY = 0.8f;

// A boost ball gains on every paddle contact and loses on every box contact.
constexpr int kBoostPaddleDamageStep = 10;
constexpr int kBoostMaxDamage = 30;
constexpr float kBoostGrowth = 0.4f;
constexpr float kBoostMaxScale = 1.5f;
constexpr int kBoostBoxDamageStep = 5;
constexpr int kBoostMinDamage = 5;
constexpr float kBoostShrink = 0.2f;
constexpr float kBoostMinScaleToShrink = 0.5f;

bool Is(const std::string& tag, const char* name) {
    return tag == name;
}
}  // namespace

void Ball::Start() {
    rb = gameObject->GetComponent<Rigidbody2D>();
    startScale = gameObject->LocalScale();
    InitializeBall();
}

void Ball::OnEnable() {
    // A ball taken from the pool again; its first enable is handled by Start.
    if (rb != nullptr) InitializeBall();
}

void Ball::InitializeBall() {
    dmg = Damage;
    gameObject->SetLocalScale(startScale);
    const LevelPlayController* flow = LevelPlayController::instance;
    if (flow != nullptr && LevelRules::PushesReleasedBalls(flow->level) && rb != nullptr) {
        // The sideways part may go either way, but y stays positive, so the push is always upward.
        const float x = Random::Range(-kPushMaxX, kPushMaxX);
        const float y = Random::Range(kPushMinY, kPushMaxY);
        rb->AddImpulse(Vec2{x, y});
    }
}

void Ball::OnCollisionEnter2D(const Collision2D& col) {
    const std::string& other = col.tag();
    // Walls only reflect the ball through the physics: no sound, no new aim.
    if (Is(other, Tags::kBoundary)) return;

    const std::string& own = gameObject->tag;
    if (!Is(own, Tags::kBomb) && SoundManager::instance != nullptr) {
        SoundManager::instance->PlaySfxMusic(ClipNames::kSuccessHit, gameObject->Position().x);
    }

    if (Is(other, Tags::kPaddle) || Is(other, Tags::kHelperPaddle)) {
        ApplyForceOnBallOnCollision(col, speedOnCollideWithPaddle);
        if (Is(own, Tags::kBoostBall)) BoostBallCollideWithPaddle();
    }
    if (Is(other, Tags::kBridge)) ApplyForceOnBallOnCollision(col, speedOnCollideWithPaddle);
    if (!Is(other, Tags::kBox)) return;

    ApplyForceOnBallOnCollision(col, speedOnCollideWithPaddle - kBoxSpeedReduction);
    // The hit is charged before the boost step below lowers dmg: a boost ball at 30 takes 30 off
    // the count and only then drops to 25.
    if (Box* box = col.gameObject->GetComponentInParent<Box>()) box->Hit(dmg, own);
    if (Is(own, Tags::kBoostBall)) BoostBallCollideWithBox();
    if (Is(own, Tags::kBomb)) {
        if (SoundManager* sound = SoundManager::instance)
            sound->PlaySfxMusic(ClipNames::kBomb, gameObject->Position().x);
        if (LevelPlayController* flow = LevelPlayController::instance) {
            flow->BreakPowerUp(*gameObject);
        } else {
            gameObject->SetActive(false);
        }
    }
}

void Ball::OnCollisionStay2D(const Collision2D& col) {
    if (!Is(col.tag(), Tags::kBox)) return;
    // Summed across separate contacts on purpose: a ball that keeps settling back onto the box
    // is freed as surely as one that stays on it.
    timeStayCollide += Time::deltaTime();
    // With steps of 0.125 s the sum passes 0.3 on the third (0.375). The ball then leaves straight
    // up, losing its sideways speed, and the sum starts again.
    if (timeStayCollide > kStayReleaseTime) {
        if (rb != nullptr) rb->SetVelocity(Vec2{0.0f, speedOnStayCollide});
        timeStayCollide = 0.0f;
    }
}

// Signed offset from the struck object's position as a share of its full width: 0.5 right of a
// paddle 2 wide gives 0.25, and an edge of a centred collider gives about 0.5 either way.
float Ball::hitFactor(Vec2 ballPos, Vec2 paddlePos, float racketWidth) {
    return (ballPos.x - paddlePos.x) / racketWidth;
}

void Ball::ApplyForceOnBallOnCollision(const Collision2D& col, float speed) {
    if (rb == nullptr) return;
    const Vec2 b = gameObject->Position().XY();
    const Vec2 p = col.gameObject->Position().XY();
    const float w = col.collider != nullptr ? col.collider->Bounds().Width() : 0.0f;
    // A collider without width would divide by zero; aim straight instead of sending the ball
    // off with a velocity that is not a number.
    const float x = w > 0.0f ? hitFactor(b, p, w) : 0.0f;
    // Keeps the vertical direction the body has now, with zero counting as up. As y is never 0,
    // the vector below always has a length to normalise.
    const float y = rb->Velocity().y >= 0.0f ? 1.0f : -1.0f;
    // Normalising makes the speed the same wherever the ball struck; only the angle varies. An
    // offset of 0.5 at speed 8 gives about (3.58, 7.16).
    rb->SetVelocity(Vec2{x, y}.Normalized() * speed);
}

void Ball::BoostBallCollideWithPaddle() {
    dmg = std::min(dmg + kBoostPaddleDamageStep, kBoostMaxDamage);
    Vec3 s = gameObject->LocalScale();
    if (s.x < kBoostMaxScale) {
        // Scale 1 grows to 1.4, then 1.96 is cut to 1.5, after which the test above stops further
        // growth. Only x is compared.
        s = s + s * kBoostGrowth;
        if (s.x > kBoostMaxScale) s = Vec3{kBoostMaxScale, kBoostMaxScale, 1.0f};
        gameObject->SetLocalScale(s);
    }
}

void Ball::BoostBallCollideWithBox() {
    dmg = std::max(dmg - kBoostBoxDamageStep, kBoostMinDamage);
    const Vec3 s = gameObject->LocalScale();
    // The limit is tested before shrinking, so the scale can end below it: 0.512 still shrinks to
    // about 0.41 and then stays.
    if (s.x > kBoostMinScaleToShrink) gameObject->SetLocalScale(s - s * kBoostShrink);
}

void Ball::SetColor(Color c) {
    if (rend != nullptr) rend->color = c;
}

void Ball::ResetBall() {
    SetColor(Color::White());
    gameObject->SetLocalScale(startScale);
    dmg = Damage;
}

void Ball::BecomeYellow() {
    gameObject->SetLocalScale(startScale);
    SetColor(kYellow);
    dmg = kYellowDamage;
}

void Ball::BecomeGreen() {
    gameObject->SetLocalScale(startScale);
    SetColor(kGreen);
    dmg = kGreenDamage;
}

// Works from the current scale, so repeated calls compound (1, 1.25, 1.5625) while the damage is
// set, not added. A shrink afterwards gives 1.25 × 0.65 = 0.8125, not the start scale.
void Ball::IncreaseSize() {
    if (!sizeBallColor.empty()) SetColor(sizeBallColor[0]);
    dmg = kIncreasedDamage;
    gameObject->SetLocalScale(gameObject->LocalScale() * kIncreaseFactor);
}

void Ball::DecreaseSize() {
    if (sizeBallColor.size() > 1) SetColor(sizeBallColor[1]);
    dmg = kDecreasedDamage;
    gameObject->SetLocalScale(gameObject->LocalScale() * kDecreaseFactor);
}
