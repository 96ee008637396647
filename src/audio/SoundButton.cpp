/*
 * Shows the state of the sound flag and toggles it on a click; the new picture arrives through the
 * AudioManager event, so OnEnable subscribes and then reads the current state once.
 */
#include "audio/SoundButton.h"

#include "audio/AudioManager.h"
#include "platform/ui/Button.h"

void SoundButton::OnEnable() {
    AudioManager::OnSoundStatusChangedEvent().Add(this, &SoundButton::SoundStatusChanged);
    InitStatus();
}

void SoundButton::Start() {
    if (btn == nullptr) return;
    btn->AddListener([] {
        if (AudioManager::instance != nullptr) AudioManager::instance->ToggleSound();
    });
}

void SoundButton::OnDisable() {
    AudioManager::OnSoundStatusChangedEvent().Remove(this, &SoundButton::SoundStatusChanged);
}

void SoundButton::InitStatus() {
    // A missing AudioManager shows as off.
    SoundStatusChanged(AudioManager::instance != nullptr && AudioManager::instance->isSoundEnabled);
}

void SoundButton::SoundStatusChanged(bool isSoundEnabled) {
    (isSoundEnabled ? onSoundSprite : offSoundSprite).ShowOn(btnImage);
}
