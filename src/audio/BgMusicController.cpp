/*
 * Plays the clip of its own audio source shortly after enabling, then follows the music switch.
 * Enabling subscribes to the switch and schedules a delayed call, and both routes end in
 * StartBGMusic, which checks the switch itself. Awake has to find the source first, since without
 * one starting and stopping do nothing.
 */
#include "audio/BgMusicController.h"

#include "audio/AudioManager.h"
#include "audio/MusicTrace.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"

BgMusicController* BgMusicController::instance = nullptr;

BgMusicController::BgMusicController() {
    // Invoke names the call by this same string, so it is defined before OnEnable can schedule it.
    DefineOperation(kStartBGMusic, &BgMusicController::StartBGMusic);
}

void BgMusicController::Awake() {
    instance = this;
    audioSource = gameObject->GetComponent<AudioSource>();
}

void BgMusicController::OnDestroy() {
    // Another controller may have taken the slot since, and its pointer must survive.
    if (instance == this) instance = nullptr;
}

void BgMusicController::OnEnable() {
    AudioManager::OnMusicStatusChangedEvent().Add(this, &BgMusicController::MusicStatusChanged);
    // Counts game time, so it waits while the game is paused; the switch is read when it fires.
    Invoke(kStartBGMusic, kStartDelay);
}

void BgMusicController::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent().Remove(this, &BgMusicController::MusicStatusChanged);
}

void BgMusicController::StartBGMusic() {
    if (AudioManager::instance == nullptr || !AudioManager::instance->isMusicEnabled ||
        audioSource == nullptr)
        return;
    audioSource->Play();
    MusicTrace::Started(MusicTrace::kControllerSource, *audioSource);
}

void BgMusicController::StopMusic() {
    if (audioSource == nullptr) return;
    audioSource->Stop();
    MusicTrace::Stopped(MusicTrace::kControllerSource, *audioSource);
}

void BgMusicController::MusicStatusChanged(bool isMusicEnable) {
    if (isMusicEnable) {
        StartBGMusic();
    } else {
        StopMusic();
    }
}
