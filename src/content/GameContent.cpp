/*
 * Fills the engine's template registry with the play field's and the screens' templates, then
 * registers the scene builder, which looks several of those templates up by name when it runs.
 */
#include "content/GameContent.h"

#include "content/playfield/GameScene.h"
#include "content/playfield/PlayTemplates.h"
#include "content/screens/ScreenTemplates.h"
#include "core/SceneNames.h"
#include "platform/Engine.h"

void RegisterGameContent(Engine& engine) {
    TemplateRegistry& templates = engine.Templates();
    PlayTemplates::RegisterBall(templates);
    PlayTemplates::RegisterBullets(templates);
    PlayTemplates::RegisterBoxes(templates);
    PlayTemplates::RegisterPowerUps(templates);
    PlayTemplates::RegisterBursts(templates);
    RegisterScreenTemplates(engine);
    engine.RegisterScene(SceneNames::kGame, BuildGameScene);
}
