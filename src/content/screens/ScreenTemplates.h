#pragma once

class Engine;

/// Registers every screen recipe (content/screens/ScreenRecipes.h) under "UIScreens/" followed
/// by the screen's name.
void RegisterScreenTemplates(Engine& engine);
