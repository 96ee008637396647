/*
 * Takes fallen objects out of play by two routes that both end in Fall. A trigger contact reports
 * one directly, while Update compares the level flow's balls and power-ups with the underside of
 * the area's bounds.
 */
#include "playfield/BottomArea.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "playfield/Ball.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Tags.h"

void BottomArea::OnTriggerEnter2D(Collider2D& other) {
    Fall(*other.gameObject);
}

void BottomArea::Update() {
    LevelPlayController* flow = LevelPlayController::instance;
    const Collider2D* area = gameObject->GetComponent<Collider2D>();
    if (flow == nullptr || area == nullptr) return;
    const float underside = area->Bounds().min.y;
    // Collected first: a fall changes the lists, and the last one can end the game.
    std::vector<GameObject*> below;
    for (const std::vector<GameObject*>* list : {&flow->levelBalls, &flow->curLevelPowerUps}) {
        for (GameObject* o : *list) {
            // Inactive objects are passed over, so one the trigger already took out does not fall
            // twice.
            if (o != nullptr && o->ActiveInHierarchy() && o->Position().y < underside) below.push_back(o);
        }
    }
    for (GameObject* o : below) Fall(*o);
}

void BottomArea::Fall(GameObject& fallen) {
    if (fallen.tag == Tags::kBall) {
        // Enabling a ball again restores its damage and scale but not its colour, so that is reset
        // here.
        if (Ball* ball = fallen.GetComponent<Ball>()) ball->ResetBall();
    }
    if (LevelPlayController* flow = LevelPlayController::instance)
        flow->RemoveBallFromLevelBallsAndPowerUps(&fallen);
    fallen.SetActive(false);
}
