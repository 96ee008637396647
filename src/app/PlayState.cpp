/*
 * Takes a snapshot of the game from three global instances, each of which may be null, in which
 * case its fields keep their defaults. Read copies the level figures first, then the game-over
 * flag and the screens, and derives gameOverShown last because it depends on the level, flag and
 * screen name already read.
 */
#include "app/PlayState.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"

namespace {
/// The screens of the manager that are active, in the order they are drawn: the canvas
/// draws its children in order, so a later child is on top.
std::vector<std::string> ActiveScreens(const GameManager& manager) {
    std::vector<std::string> names;
    auto isScreen = [&](const GameObject* o) {
        for (const GameObject* s : manager.GameScreens) {
            if (s == o) return true;
        }
        return false;
    };
    const GameObject* canvas = nullptr;
    for (const GameObject* s : manager.GameScreens) {
        // The last listed screen that has a parent decides which object counts as the canvas.
        if (s != nullptr && s->Parent() != nullptr) canvas = s->Parent();
    }
    if (canvas != nullptr) {
        for (const GameObject* child : canvas->Children()) {
            // The canvas may hold children that are not screens, so each is checked against the
            // manager's list.
            if (isScreen(child) && child->ActiveInHierarchy()) names.push_back(child->name);
        }
    }
    // Screens placed elsewhere than under the canvas come after, in the manager's order.
    for (const GameObject* s : manager.GameScreens) {
        if (s != nullptr && s->Parent() != canvas && s->ActiveInHierarchy()) names.push_back(s->name);
    }
    return names;
}
}  // namespace

PlayState PlayState::Read() {
    PlayState p;
    if (const LevelPlayController* flow = LevelPlayController::instance) {
        p.level = flow->level;
        p.target = flow->levelTarget;
        p.balls = static_cast<int>(flow->levelBalls.size());
        p.powerups = static_cast<int>(flow->curLevelPowerUps.size());
        p.gun = flow->BulletPowerCounter();
        p.secondChanceUsed = flow->IsSecondChanceOver();
    }
    if (const GamePlayController* game = GamePlayController::instance) p.isGameOver = game->isGameOver;
    const GameManager* manager = GameManager::instance;
    if (manager != nullptr) {
        if (manager->lastScreen != nullptr) p.screen = manager->lastScreen->name;
        p.screens = ActiveScreens(*manager);
    }
    const bool hasGameOverScreen =
        manager != nullptr &&
        Resources::Load(std::string(ScreenNames::kTemplatePrefix) + ScreenNames::kGameOverScreen) != nullptr;
    // With a game-over screen to load, the current screen's name alone decides, so isGameOver can
    // be true while this is still false. Without one, the level must be above 0 too.
    p.gameOverShown =
        hasGameOverScreen ? p.screen == ScreenNames::kGameOverScreen : (p.isGameOver && p.level > 0);
    return p;
}
