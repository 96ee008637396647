#pragma once

#include "audio/SwitchPicture.h"
#include "platform/Component.h"

class Button;
class Image;

/// The music switch of the settings screen: shows whether music is on, flips it when
/// clicked, and starts the menu music ("Game-Menu") or stops the background music to match,
/// each time its screen is shown and each time the switch changes.
class MusicButton final : public Component {
public:
    Button* btn = nullptr;
    Image* btnImage = nullptr;
    SwitchPicture onMusicSprite = SwitchPictures::kMusicOn;
    SwitchPicture offMusicSprite = SwitchPictures::kMusicOff;

    /// Shows the picture for the current music switch and starts or stops the menu music.
    void InitStatus();
    void MusicStatusChanged(bool isMusicEnabled);

    void OnEnable() override;
    /// Makes a click toggle the music switch (no click sound).
    void Start() override;
    void OnDisable() override;

private:
    void Show(bool isMusicEnabled);
};
