#pragma once

#include <string>

class Engine;
class KeyValueStore;

/// The `dump` event: where the game stands (screens, level, counts, game state, time scale,
/// paddle, gun level, every stored value) and, with `balls`, every ball in play.
namespace DumpEvent {
void Write(const Engine& engine, bool balls);
/// Every stored key and value as one JSON object (`{}` without a store), as `dump` and
/// `start` carry them.
std::string StoredValues(const KeyValueStore* store);
}  // namespace DumpEvent
