/*
 * Keeps games coming without a menu: Start launches the first, and each game-over event queues the
 * next through Invoke, by the name the constructor binds to StartNextGame.
 */
#include "content/GameStarter.h"

#include "core/EventManager.h"
#include "screens/GameManager.h"

GameStarter::GameStarter() { DefineOperation(kStartNextGame, &GameStarter::StartNextGame); }

void GameStarter::OnEnable() { EventManager::GetInstance()->OnGameOver.Add(this, &GameStarter::ScheduleNextGame); }

void GameStarter::OnDisable() {
    EventManager::GetInstance()->OnGameOver.Remove(this, &GameStarter::ScheduleNextGame);
}

void GameStarter::Start() { StartNextGame(); }

void GameStarter::ScheduleNextGame() { Invoke(kStartNextGame, kNextGameDelay); }

void GameStarter::StartNextGame() {
    if (!IsActiveAndEnabled()) return;  // taken out meanwhile (delayed calls outlive deactivation)
    // Without a GameManager the screen is skipped, but the start event still goes out.
    if (GameManager* screens = GameManager::instance) screens->SpawnUIScreen(GameManager::kGamePlayScreen);
    EventManager::GetInstance()->CallGameStart();
}
