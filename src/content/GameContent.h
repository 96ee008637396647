#pragma once

class Engine;

/// Registers the game's scene "Game" and every template the game loads by resource name
/// (the box looks, the bullets, the outline material's users, the power-ups).
void RegisterGameContent(Engine& engine);
