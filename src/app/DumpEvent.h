#pragma once

class Engine;

/// The `dump` event: where the game stands (screens, level, counts, game state, time scale,
/// paddle, gun level, every stored value) and, with `balls`, every ball in play.
namespace DumpEvent {
void Write(const Engine& engine, bool balls);
}  // namespace DumpEvent
