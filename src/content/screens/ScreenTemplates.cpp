#include "content/screens/ScreenTemplates.h"

#include <string>

#include "content/screens/ScreenRecipes.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"

void RegisterScreenTemplates(Engine& engine) {
    struct Entry {
        const char* name;
        void (*recipe)(GameObject&);
    };
    const Entry entries[] = {
        {GameManager::kMenuScreen, ScreenRecipes::MenuScreen},
        {GameManager::kGamePlayScreen, ScreenRecipes::GamePlayScreen},
        {GameManager::kPauseScreen, ScreenRecipes::PauseScreen},
        {GameManager::kSetting, ScreenRecipes::Setting},
        {GameManager::kHelpScreen, ScreenRecipes::HelpScreen},
        {GameManager::kShop, ScreenRecipes::Shop},
        {GameManager::kTutorial, ScreenRecipes::Tutorial},
        {GameManager::kQuitScreen, ScreenRecipes::QuitScreen},
        {GameManager::kRewardScreen, ScreenRecipes::RewardScreen},
        {GameManager::kGameOverScreen, ScreenRecipes::GameOverScreen},
    };
    for (const Entry& e : entries) {
        engine.Templates().Register(Template{std::string(GameManager::kScreenTemplatePrefix) + e.name, e.recipe});
    }
}
