#pragma once

#include "platform/Component.h"

class AudioSource;

/// A second music player: plays the clip of the audio source on its own object a moment
/// after it is enabled, and follows the music switch.
class BgMusicController final : public Component {
public:
    /// The delayed call that starts the music after enabling.
    static constexpr const char* kStartBGMusic = "StartBGMusic";
    /// Game seconds between enabling and the start of the music.
    static constexpr float kStartDelay = 0.3f;

    static BgMusicController* instance;

    /// The source on this component's own object; found when the component is created.
    AudioSource* audioSource = nullptr;

    BgMusicController();

    /// Starts the own source from the beginning of its clip, if music is on.
    void StartBGMusic();
    void StopMusic();
    void MusicStatusChanged(bool isMusicEnable);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};
