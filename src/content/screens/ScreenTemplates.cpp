/*
 * Joins the recipe lists of the separate template groups into one and registers each entry with
 * the engine as a template, whose name is the shared prefix followed by the screen's name.
 */
#include "content/screens/ScreenTemplates.h"

#include <string>

#include "content/screens/ScreenRecipes.h"
#include "platform/Engine.h"
#include "screens/ScreenKinds.h"

std::vector<ScreenRecipes::Entry> ScreenRecipes::All() {
    std::vector<Entry> all;
    for (std::span<const Entry> file : {MenuScreens(), InfoScreens(), PlayScreens()}) {
        all.insert(all.end(), file.begin(), file.end());
    }
    return all;
}

void RegisterScreenTemplates(Engine& engine) {
    for (const ScreenRecipes::Entry& e : ScreenRecipes::All()) {
        engine.Templates().Register(Template{std::string(ScreenNames::kTemplatePrefix) + e.screen, e.recipe});
    }
}
