#include "content/GameContent.h"

#include "content/playfield/GameScene.h"
#include "content/playfield/PlayTemplates.h"
#include "content/screens/ScreenTemplates.h"
#include "platform/Engine.h"

/// The name the game's scene is loaded by.
static constexpr const char* kGameScene = "Game";

void RegisterGameContent(Engine& engine) {
    TemplateRegistry& templates = engine.Templates();
    PlayTemplates::RegisterBall(templates);
    PlayTemplates::RegisterBullets(templates);
    PlayTemplates::RegisterBoxes(templates);
    PlayTemplates::RegisterPowerUps(templates);
    PlayTemplates::RegisterBursts(templates);
    RegisterScreenTemplates(engine);
    engine.RegisterScene(kGameScene, BuildGameScene);
}
