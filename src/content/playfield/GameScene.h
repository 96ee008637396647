#pragma once

class Scene;

/// Builds the game's scene "Game": camera, walls, floor, bridge, helper paddle, paddle,
/// spawn point and parents, the level flow and game-state controllers wired to the play
/// field's templates, the backgrounds, the labels of the game-play screen, the screen
/// manager, sound and the games service. The templates must already be registered.
void BuildGameScene(Scene& scene);
