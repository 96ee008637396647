#pragma once

/// The simulation's build identity, "VERSION+HASH": the game's version and 16 hex digits of
/// a SHA-256 over every source file that decides how a game plays (and the Box2D version),
/// computed as the game is built (cmake/BuildIdentity.cmake), so a change to any of them
/// changes it. A replay is verified only by a build of the same identity.
const char* BuildIdentity();
