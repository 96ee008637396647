#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

class AudioSource;
class SoundManager;

/// The game's sounds, synthesised from small recipes when the first sound is asked for: the effects and the
/// background tracks asked for by name, and the loop of the background music controller.
namespace Clips {
inline constexpr int kSampleRate = 22050;
/// The clip of the background music controller's own source.
inline constexpr const char* kControllerTrack = "Ambience";

enum class Kind { Effect, Track, ControllerTrack };

/// What a recipe makes; `seconds` is the clip's exact length.
struct RecipeInfo {
    std::string name;
    Kind kind = Kind::Effect;
    double seconds = 0.0;
    /// Tracks loop: their end joins their start without a seam.
    bool loops = false;
};

/// Every clip, in list order. Clips keep the addresses they were built at as long as the
/// library lives.
struct Library {
    std::vector<AudioClip> effects;
    std::vector<AudioClip> tracks;
    AudioClip controllerTrack;

    std::vector<const AudioClip*> Effects() const;
    std::vector<const AudioClip*> Tracks() const;
};

/// Every recipe: effects, then tracks, then the controller's loop.
const std::vector<RecipeInfo>& Recipes();
/// Synthesises every clip (a few milliseconds).
Library Build();
/// The library of the run, synthesised on first use and kept until the program ends.
const Library& Shared();
/// The same library with its clips named but perhaps not yet synthesised (their samples
/// empty until `SynthesiseShared`): what a scene hands out before any sound is asked for.
const Library& Named();
/// Synthesises the run's library in place (once; the clips keep their addresses).
void SynthesiseShared();
/// Gives the manager its two lists and the controller's source its loop (when there is one).
void Assign(const Library& library, SoundManager& soundManager, AudioSource* controllerSource);
}  // namespace Clips
