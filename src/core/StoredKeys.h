#pragma once

#include <cstdint>

/// The keys of everything the game keeps between runs, with the values that stand in when a
/// key was never written, declared once here for every reader. All values are 32-bit signed
/// integers.
namespace StoredKeys {
/// Best score in score points (level × 10).
inline constexpr const char* kHighScore = "HighScore";
/// Index of the selected paddle look, from 0.
inline constexpr const char* kSelectedIndex = "SelectedIndex";
/// 1 once the tutorial has been closed.
inline constexpr const char* kTut = "Tut";
/// 0 = sound effects on, 1 = off (the inverse of what the name says; stored files rely on it).
inline constexpr const char* kIsSoundEnabled = "IsSoundEnabled";
/// 0 = music on, 1 = off (inverted like kIsSoundEnabled).
inline constexpr const char* kIsMusicEnabled = "IsMusicEnabled";

/// The best score as the play field and the game-over screen read it.
inline constexpr std::int32_t kHighScoreDefault = 10;
/// The best score as the share messages read it.
inline constexpr std::int32_t kHighScoreShareDefault = 1;
inline constexpr std::int32_t kSelectedIndexDefault = 0;
inline constexpr std::int32_t kTutDefault = 0;
inline constexpr std::int32_t kIsSoundEnabledDefault = 0;
inline constexpr std::int32_t kIsMusicEnabledDefault = 0;
}  // namespace StoredKeys
