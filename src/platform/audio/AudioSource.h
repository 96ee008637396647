#pragma once

#include "platform/Component.h"
#include "platform/audio/AudioBackend.h"

class AudioClip;
class AudioSystem;

/// A player of sounds on a scene object. It has one clip of its own, started from the
/// beginning by `Play`, and plays any number of one-shots on top. Disabling it stops
/// everything it plays. Clips are not owned: they must outlive the source's playing of them
/// (the game keeps its clips for the whole run).
class AudioSource final : public Component {
public:
    /// Whether the own clip starts over when it ends.
    bool loop = false;
    /// 0..1, applied when a sound starts.
    float volume = 1.0f;

    const AudioClip* Clip() const { return clip; }
    /// Makes `newClip` the source's own clip; it is heard from the next `Play`.
    void SetClip(const AudioClip* newClip) { clip = newClip; }
    /// Starts the own clip from its beginning, even when it is already playing; with no clip
    /// the source's own sound stops. Does nothing while the source is not active and enabled.
    void Play();
    /// Plays `oneShot` once at `volume` × `volumeScale`, over whatever the source is playing,
    /// placed as `where` says.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f, SoundPlacement where = {});
    /// Stops the own clip and every one-shot of this source.
    void Stop();
    /// True while the own clip or a one-shot is sounding.
    bool IsPlaying() const;

    /// The source's id in the audio system (what recorded requests carry).
    int Id() const { return id; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* System();

    const AudioClip* clip = nullptr;
    AudioSystem* system = nullptr;  // the engine's, found on first use
    int id = 0;                     // given when the source is created
};
