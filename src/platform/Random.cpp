/*
 * Both Range overloads take their bits from Draw, which counts each step of one shared generator,
 * so reseeding must also zero the count.
 */
#include "platform/Random.h"

#include <random>

namespace {
constexpr std::uint64_t kFirstSeed = 0x5eedc0ffeeULL;

std::uint64_t draws = 0;

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(kFirstSeed);
    return generator;
}

std::uint64_t Draw() {
    ++draws;
    return Generator()();
}
}  // namespace

namespace Random {
void Seed(std::uint64_t seed) {
    Generator().seed(seed);
    draws = 0;
}

void Reset() {
    Generator().seed(kFirstSeed);
    draws = 0;
}

std::uint64_t Draws() {
    return draws;
}

float Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps, so both ends can be drawn.
    const std::uint64_t bits = Draw() >> 40;
    // Both 24-bit integers fit a float exactly, so 16777215 gives u = 1.
    const float u = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
    return min + (max - min) * u;
}

int Range(int min, int maxExclusive) {
    // Returns without drawing, so the sequence and count stay put.
    if (maxExclusive <= min) return min;
    // Widened first: INT_MIN to INT_MAX would overflow int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    // Rejected draws count too, so one call may advance Draws() by several.
    do {
        draw = Draw();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}
}  // namespace Random
