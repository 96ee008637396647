#pragma once

#include <string_view>

class AudioSource;

/// The `music` trace event of the two music players.
namespace MusicTrace {
inline constexpr const char* kBgSource = "bg";
inline constexpr const char* kControllerSource = "controller";

/// Traces that `source` was started (or, when it holds no clip, left silent: a stop).
void Started(const char* sourceName, const AudioSource& source);
/// Traces that `source` was stopped.
void Stopped(const char* sourceName, const AudioSource& source);
}  // namespace MusicTrace
