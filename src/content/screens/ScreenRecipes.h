#pragma once

#include <span>
#include <vector>

class GameObject;

/// The recipes of the screen templates; each fills a fresh root named after its template. Each
/// file of recipes lists its own at its end, and every entry is registered as "UIScreens/" and
/// the screen's name (content/screens/ScreenTemplates.cpp). A screen's row is in
/// screens/ScreenKinds.h; a test checks that every row has exactly one recipe and every recipe
/// a row.
namespace ScreenRecipes {
struct Entry {
    const char* screen;
    void (*recipe)(GameObject&);
};

/// The menu, settings and the quit question (MenuTemplates.cpp).
std::span<const Entry> MenuScreens();
/// Help and the paddle selection (InfoTemplates.cpp).
std::span<const Entry> InfoScreens();
/// The game-play screen, pause, the tutorial, the second-chance offer and game over
/// (PlayTemplates.cpp).
std::span<const Entry> PlayScreens();
/// Every recipe, of every file.
std::vector<Entry> All();
}  // namespace ScreenRecipes
