#pragma once

#include "platform/games/GamesCatalog.h"

/// The game's registration with the games service: its five achievements and its leaderboard,
/// with the titles the service's own screens show. The application hands it to the local
/// games-service stand-in.
GamesCatalog GamesRegistration();
