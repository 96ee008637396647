#pragma once

class Engine;

/// Registers the ten screen templates under "UIScreens/" followed by the screen's name.
void RegisterScreenTemplates(Engine& engine);
