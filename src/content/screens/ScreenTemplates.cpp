#include "content/screens/ScreenTemplates.h"

#include <string>

#include "content/screens/ScreenRecipes.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"

void RegisterScreenTemplates(Engine& engine) {
    for (const ScreenRecipes::Entry& e : ScreenRecipes::kAll) {
        engine.Templates().Register(
            Template{std::string(GameManager::kScreenTemplatePrefix) + e.screen, e.recipe});
    }
}
