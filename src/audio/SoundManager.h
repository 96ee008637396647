#pragma once

#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/audio/AudioBackend.h"

class AudioClip;
class AudioSource;

/// Plays every sound of the game by name: effects once, overlapping, on the effect source
/// while sound is on; one background track at a time on the music source while music is on.
class SoundManager final : public Component {
public:
    static SoundManager* instance;

    /// Plays the background track, one at a time.
    AudioSource* bgMusicSource = nullptr;
    /// Plays effects, any number overlapping.
    AudioSource* sfxMusicSource = nullptr;
    /// Looked up by clip name, first match wins. The clips outlive the scene.
    std::vector<const AudioClip*> sfxAudioclips;
    std::vector<const AudioClip*> bgAudioClips;

    /// Plays the effect called `name` once over whatever is sounding, if sound is on.
    void PlaySfxMusic(std::string_view name);
    /// The same for an effect made by something at `worldX` in the field: it sounds from that
    /// side, its pitch varied a little.
    void PlaySfxMusic(std::string_view name, float worldX);

    /// World units from the middle of the field to where an effect sounds from one side as
    /// far as it goes (the field's half width); set by the scene.
    float panHalfWidth = 2.8f;
    /// Makes the track called `name` the music source's clip and starts it from its beginning,
    /// if music is on; a name with no track leaves the source silent. With music off the
    /// source keeps doing what it did.
    void PlayBgMusic(std::string_view name);
    /// Stops the music source whatever the music switch says.
    void StopBgMusic();

    /// The first clip of the list whose name is exactly `name`, or null.
    const AudioClip* GetSfxAudioClipByName(std::string_view name) const;
    const AudioClip* GetBgAudioClipByName(std::string_view name) const;

    /// Music switched on starts the "gameover" track; switched off stops the music source.
    void MusicStatusChanged(bool isMusicEnabled);
    /// Effects already sounding play to their end; the switch only refuses later requests.
    void SoundStatusChanged(bool isSoundEnabled);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Play(std::string_view name, SoundPlacement where);
};
