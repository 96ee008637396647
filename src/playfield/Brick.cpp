#include "playfield/Brick.h"

#include "platform/GameObject.h"
#include "platform/physics/Collision2D.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Tags.h"

void Brick::OnCollisionEnter2D(const Collision2D& col) {
    const std::string& tag = col.tag();
    if (tag == Tags::kBall || tag == Tags::kBoostBall || tag == Tags::kBullet) {
        gameObject->SetActive(false);
    } else if (tag == Tags::kBomb) {
        // The brick's group goes with it; a brick placed at the root has no group but itself.
        GameObject* group = gameObject->Parent() != nullptr ? gameObject->Parent() : gameObject;
        group->SetActive(false);
        if (LevelPlayController* flow = LevelPlayController::instance) {
            flow->RemoveBallFromLevelBallsAndPowerUps(col.gameObject);
        }
        col.gameObject->SetActive(false);
    }
}
