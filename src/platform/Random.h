#pragma once

#include <cstdint>

/// The one random generator of the game. Seed it to repeat a run exactly.
namespace Random {
void Seed(std::uint64_t seed);
/// Back to the state of a fresh process; done when the last engine shuts down.
void Reset();
/// How many numbers the generator has given since it was last seeded or reset: with the
/// seed, its whole state.
std::uint64_t Draws();
/// Uniform float in the closed range [min, max].
float Range(float min, float max);
/// Uniform integer in the half-open range [min, maxExclusive); min when the range is empty.
int Range(int min, int maxExclusive);
}  // namespace Random
