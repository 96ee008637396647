#include "playfield/Paddle.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/TransformAxes.h"

namespace {
// Shots are as wide as the paddle and ten times its height.
constexpr float kBulletHeightFactor = 10.0f;

bool GameIsOver() {
    const GamePlayController* state = GamePlayController::instance;
    return state != nullptr && state->isGameOver;
}
}  // namespace

void Paddle::Awake() {
    startScale = gameObject->LocalScale();
}

void Paddle::OnEnable() {
    EventManager::GetInstance()->OnGameStart.Add(this, &Paddle::SetInitialPaddle);
}

void Paddle::OnDisable() {
    EventManager::GetInstance()->OnGameStart.Remove(this, &Paddle::SetInitialPaddle);
}

void Paddle::SetInitialPaddle() {
    if (LevelPlayController* flow = LevelPlayController::instance) {
        for (GameObject* bullet : flow->bullets) bullet->SetActive(false);
    }
    isShoot = false;
    StopRoutine(kShootBullets);
    gameObject->SetLocalPosition(startPos);
    SetSize();
}

void Paddle::SetPaddle() {
    for (GameObject* look : paddles) look->SetActive(false);
    const int selected = Prefs::GetInt(StoredKeys::kSelectedIndex, StoredKeys::kSelectedIndexDefault);
    // A stored index outside the list (an edited store, a look removed in an update) shows the
    // first look rather than none.
    const std::size_t index = selected >= 0 && static_cast<std::size_t>(selected) < paddles.size()
                                  ? static_cast<std::size_t>(selected)
                                  : 0;
    if (index < paddles.size()) paddles[index]->SetActive(true);
}

void Paddle::SetSize() {
    gameObject->SetLocalScale(startScale);
}

void Paddle::DecreasePaddleSize() {
    gameObject->SetLocalScale(gameObject->LocalScale() * kShrinkFactor);
    for (GameObject* look : paddles) {
        if (!look->ActiveSelf()) continue;
        if (auto* anim = look->GetComponent<Animator>()) anim->Play(kShrinkState);
    }
}

void Paddle::Update() {
    FollowInput();
    // Whatever moved or widened it this frame, even while a finger rests on the UI or the
    // game is over.
    KeepInsideWalls();
}

void Paddle::FollowInput() {
    // With no finger down nothing can be over the UI, so the axis and the gun still work:
    // a player on the keyboard expects the paddle to move and the gun to fire.
    if (Input::touchCount() > 0 &&
        EventSystem::Current().IsPointerOverGameObject(Input::GetTouch(0).fingerId))
        return;
    if (GameIsOver()) return;
    PaddleMovement();
    LevelPlayController* flow = LevelPlayController::instance;
    if (!isShoot && flow != nullptr && flow->bulletPrefab != nullptr) {
        isShoot = true;
        StartRoutine(kShootBullets, ShootBullets());
    }
}

void Paddle::PaddleMovement() {
    const float dt = Time::deltaTime();
    const float h = Input::GetAxis(kHorizontalAxis);
    if (h != 0.0f) {
        gameObject->SetPosition(gameObject->Position() +
                                TransformAxes::Right(*gameObject) * (kAxisSpeed * h * dt));
    }
    if (Input::touchCount() > 0 && Camera::main != nullptr) {
        const Vec2 screen = Input::GetTouch(0).position;
        const Vec3 w = Camera::main->ScreenToWorldPoint(Vec3{screen.x, screen.y, 0.0f});
        const Vec3 here = gameObject->Position();
        const Vec3 target{w.x, here.y, here.z};
        const float step = kFollowSpeed * dt;
        const Vec3 toTarget = target - here;
        const float distance =
            std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
        gameObject->SetPosition(distance <= step || distance <= 0.0f ? target
                                                                     : here + toTarget * (step / distance));
    }
}

void Paddle::KeepInsideWalls() {
    if (leftWall == nullptr || rightWall == nullptr) return;
    const float left = leftWall->Bounds().max.x;
    const float right = rightWall->Bounds().min.x;
    const Vec3 at = gameObject->Position();
    float minX = at.x;
    float maxX = at.x;
    if (const Collider2D* own = gameObject->GetComponent<Collider2D>()) {
        const Bounds2D b = own->Bounds();
        minX = b.min.x;
        maxX = b.max.x;
    }
    float shift = 0.0f;
    if (maxX - minX >= right - left) {
        shift = (left + right) * 0.5f - (minX + maxX) * 0.5f;
    } else if (minX < left) {
        shift = left - minX;
    } else if (maxX > right) {
        shift = right - maxX;
    }
    if (shift != 0.0f) gameObject->SetPosition({at.x + shift, at.y, at.z});
}

/// Fires a bullet now and then every 0.7 s of game time; ends at its first step after the
/// game is over, or when `SetInitialPaddle` stops it at the next game start.
Routine Paddle::ShootBullets() {
    while (!GameIsOver()) {
        Shoot();
        co_await WaitForSeconds{kShootInterval};
    }
}

void Paddle::Shoot() {
    LevelPlayController* flow = LevelPlayController::instance;
    if (flow == nullptr || flow->bulletPrefab == nullptr || bulletSpawnPos == nullptr) return;
    const Vec3 paddleScale = gameObject->LocalScale();
    const Vec3 spawn = bulletSpawnPos->Position();
    for (GameObject* bullet : flow->bullets) {
        if (bullet->ActiveInHierarchy()) continue;
        bullet->SetPosition(spawn);
        bullet->SetLocalScale(
            Vec3{paddleScale.x, paddleScale.y * kBulletHeightFactor, bullet->LocalScale().z});
        bullet->SetActive(true);
        return;
    }
    GameObject& copy = gameObject->GetScene().Instantiate(*flow->bulletPrefab);
    copy.SetPosition(gameObject->Position());
    flow->bullets.push_back(&copy);
    copy.SetLocalScale(Vec3{paddleScale.x, paddleScale.y * kBulletHeightFactor, copy.LocalScale().z});
    copy.SetPosition(spawn);
    copy.SetParent(bulletParent, true);
}

Vec3 Paddle::LimitScale(Vec3 scale) const {
    if (maxScaleX <= 0.0f || scale.x <= maxScaleX) return scale;
    return scale * (maxScaleX / scale.x);
}
