#pragma once

#include <cstdint>
#include <string_view>

/// The game's reads and writes of stored integers, through the current engine's key-value
/// store. With no store attached (some tests) the values live in a store kept in memory.
namespace Prefs {
std::int32_t GetInt(std::string_view key, std::int32_t fallback);
void SetInt(std::string_view key, std::int32_t value);
bool HasKey(std::string_view key);
}  // namespace Prefs
