/*
 * Keeps the switch picture and the menu music in step with the music flag. A click changes nothing
 * here directly: it toggles the flag in AudioManager, whose event comes back to Show.
 */
#include "audio/MusicButton.h"

#include "audio/AudioManager.h"
#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/ui/Button.h"

void MusicButton::OnEnable() {
    AudioManager::OnMusicStatusChangedEvent().Add(this, &MusicButton::MusicStatusChanged);
    InitStatus();
}

void MusicButton::Start() {
    if (btn == nullptr) return;
    btn->AddListener([] {
        if (AudioManager::instance != nullptr) AudioManager::instance->ToggleMusic();
    });
}

void MusicButton::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent().Remove(this, &MusicButton::MusicStatusChanged);
}

void MusicButton::InitStatus() {
    // Without an AudioManager the switch counts as off, so this also stops the background music.
    Show(AudioManager::instance != nullptr && AudioManager::instance->isMusicEnabled);
}

void MusicButton::MusicStatusChanged(bool isMusicEnabled) {
    Show(isMusicEnabled);
}

void MusicButton::Show(bool isMusicEnabled) {
    (isMusicEnabled ? onMusicSprite : offMusicSprite).ShowOn(btnImage);
    SoundManager* sound = SoundManager::instance;
    // The picture has already changed by now, even without a SoundManager.
    if (sound == nullptr) return;
    if (isMusicEnabled) {
        sound->PlayBgMusic(ClipNames::kGameMenu);
    } else {
        sound->StopBgMusic();
    }
}
