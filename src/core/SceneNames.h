#pragma once

/// The names scenes are registered and loaded by.
namespace SceneNames {
/// The game's one scene: registered by content/, loaded at start-up and by the menu's reload.
inline constexpr const char* kGame = "Game";
}  // namespace SceneNames
