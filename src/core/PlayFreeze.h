#pragma once

#include <cstdint>

/// Why play stands still: the game clock's time scale is 0 while any reason is held and 1
/// once the last is let go. Held as state, so "play is frozen because of the pause screen" is
/// asked of it, never read back from the clock. The reasons belong to the current engine.
enum class Freeze : std::uint8_t {
    Pause,         ///< the pause screen
    Tutorial,      ///< the first game's tutorial
    SecondChance,  ///< the second-chance offer waits for an answer
};

namespace PlayFreeze {
/// Holds `reason`; the game clock stops.
void Hold(Freeze reason);
/// Lets go of `reason`; when no other reason is held the game clock runs again (also when
/// `reason` was not held: letting go always leaves the clock as the reasons say).
void Release(Freeze reason);
/// Whether `reason` is held.
bool Holds(Freeze reason);
/// Whether any reason is held.
bool Any();
}  // namespace PlayFreeze
