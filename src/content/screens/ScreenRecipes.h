#pragma once

#include "screens/GameManager.h"

class GameObject;

/// The recipes of the screen templates; each fills a fresh root named after its template.
/// Every row of `kAll` is registered as "UIScreens/" and the screen's name.
namespace ScreenRecipes {
void MenuScreen(GameObject& root);
void Setting(GameObject& root);
void QuitScreen(GameObject& root);
void HelpScreen(GameObject& root);
void Shop(GameObject& root);
void GamePlayScreen(GameObject& root);
void PauseScreen(GameObject& root);
void Tutorial(GameObject& root);
void RewardScreen(GameObject& root);
void GameOverScreen(GameObject& root);

/// The recipe of each screen of `ScreenKinds::kAll` (screens/ScreenKinds.h).
struct Entry {
    const char* screen;
    void (*recipe)(GameObject&);
};
inline constexpr Entry kAll[] = {
    {GameManager::kMenuScreen, MenuScreen},     {GameManager::kGamePlayScreen, GamePlayScreen},
    {GameManager::kPauseScreen, PauseScreen},   {GameManager::kSetting, Setting},
    {GameManager::kHelpScreen, HelpScreen},     {GameManager::kShop, Shop},
    {GameManager::kTutorial, Tutorial},         {GameManager::kQuitScreen, QuitScreen},
    {GameManager::kRewardScreen, RewardScreen}, {GameManager::kGameOverScreen, GameOverScreen},
};
}  // namespace ScreenRecipes
