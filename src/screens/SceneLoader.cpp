/*
 * Asks the engine that owns this object's scene to load the game scene, and reports an
 * unregistered name on the error stream.
 */
#include "screens/SceneLoader.h"

#include <iostream>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

void SceneLoader::LoadGame() {
    if (!gameObject->GetScene().GetEngine().LoadScene(kGameScene)) {
        std::cerr << "corvella: no scene named '" << kGameScene
                  << "'; the game's scene is registered by RegisterGameContent in content/\n";
    }
}
