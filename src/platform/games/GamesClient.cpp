/*
 * Finds the engine's games client or, when it has none, adds a LocalGamesService with an empty
 * path and an empty catalog.
 */
#include "platform/games/GamesClient.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/games/LocalGamesService.h"

GamesClient& GamesClient::Of(Engine& engine) {
    if (auto* client = engine.FindSystem<GamesClient>()) return *client;
    return engine.AddSystem(std::make_unique<LocalGamesService>(std::filesystem::path(), GamesCatalog{}));
}
