#pragma once

class GameObject;

/// The recipes of the screen templates; each fills a fresh root named after its template.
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
}  // namespace ScreenRecipes
