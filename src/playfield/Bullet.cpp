/*
 * Moves a shot through its transform and spends it on its first contact during play. Each step is
 * speed times the frame's game time: at 7 units per second, a frame of 0.02 seconds covers 0.14
 * units.
 */
#include "playfield/Bullet.h"

#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/physics/Collision2D.h"
#include "playfield/Box.h"
#include "playfield/GamePlayController.h"
#include "playfield/Tags.h"
#include "playfield/TransformAxes.h"

namespace {
// Without a controller the game counts as running, so shots still hit.
bool GameIsOver() {
    const GamePlayController* state = GamePlayController::instance;
    return state != nullptr && state->isGameOver;
}
}  // namespace

void Bullet::Update() {
    gameObject->SetPosition(gameObject->Position() +
                            TransformAxes::Up(*gameObject) * (speed * Time::deltaTime()));
}

void Bullet::OnCollisionEnter2D(const Collision2D& col) {
    // After game over the shots fly on untouched until the next game hides them.
    if (GameIsOver()) return;
    if (col.tag() == Tags::kBox) {
        if (Box* box = col.gameObject->GetComponentInParent<Box>()) box->Hit(damage, Tags::kBullet);
    }
    gameObject->SetActive(false);
}
