#include "screens/GameManager.h"

#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/ui/Canvas.h"
#include "playfield/GamePlayController.h"

GameManager* GameManager::instance = nullptr;

void GameManager::Awake() { instance = this; }

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

GameObject* GameManager::GetUIScreen(std::string_view name) const {
    for (GameObject* screen : GameScreens) {
        if (screen != nullptr && screen->name == name) return screen;
    }
    return nullptr;
}

GameObject* GameManager::SpawnUIScreen(std::string_view name) {
    GameObject* screen = GetUIScreen(name);
    if (screen == nullptr) {
        const Template* t = Resources::Load(std::string(kScreenTemplatePrefix) + std::string(name));
        if (t == nullptr) return nullptr;
        GameObject* canvas = UICanvas != nullptr ? UICanvas->gameObject : nullptr;
        screen = &gameObject->GetScene().Instantiate(*t, canvas);
        screen->name = std::string(name);
        GameScreens.push_back(screen);
        screen->SetLocalScale(Vec3{1.0f, 1.0f, 1.0f});
        screen->SetLocalPosition(Vec3{});
    }
    screen->SetActive(true);
    lastScreen = screen;
    return screen;
}

void GameManager::PauseGame() {
    if (GamePlayController::instance == nullptr || !GamePlayController::instance->isGameOver) {
        SpawnUIScreen(kPauseScreen);
    }
}

void GameManager::OnGameOver(GameObject* currentScreen) {
    if (currentScreen != nullptr) currentScreen->SetActive(false);
    SpawnUIScreen(kGameOverScreen);
}

void GameManager::RewardScreen() { SpawnUIScreen(kRewardScreen); }

void GameManager::PlayButtonClickSound() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic(ClipNames::kTick);
}
