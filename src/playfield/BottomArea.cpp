#include "playfield/BottomArea.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "playfield/Ball.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Tags.h"

void BottomArea::OnTriggerEnter2D(Collider2D& other) {
    GameObject* fallen = other.gameObject;
    if (fallen->tag == Tags::kBall) {
        if (Ball* ball = fallen->GetComponent<Ball>()) ball->ResetBall();
    }
    if (LevelPlayController* flow = LevelPlayController::instance) flow->RemoveBallFromLevelBallsAndPowerUps(fallen);
    fallen->SetActive(false);
}
