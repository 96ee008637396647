#pragma once

#include "audio/SwitchPicture.h"
#include "platform/Component.h"

class Button;
class Image;

/// The sound switch of the settings screen: shows whether sound effects are on, flips them
/// when clicked and follows changes announced while its screen is shown.
class SoundButton final : public Component {
public:
    Button* btn = nullptr;
    Image* btnImage = nullptr;
    SwitchPicture onSoundSprite = SwitchPictures::kSoundOn;
    SwitchPicture offSoundSprite = SwitchPictures::kSoundOff;

    /// Shows the picture for the current sound switch.
    void InitStatus();
    void SoundStatusChanged(bool isSoundEnabled);

    void OnEnable() override;
    /// Makes a click toggle the sound switch (no click sound).
    void Start() override;
    void OnDisable() override;
};
