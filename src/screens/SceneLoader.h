#pragma once

#include "core/SceneNames.h"
#include "platform/Component.h"

/// Loads the game scene; for a binding in a scene.
class SceneLoader final : public Component {
public:
    static constexpr const char* kGameScene = SceneNames::kGame;

    /// Replaces the current scene with "Game" at the end of this frame.
    void LoadGame();
};
