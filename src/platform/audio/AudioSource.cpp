/*
 * Forwards a scene object's sound calls to the engine's AudioSystem under an id. Playing goes
 * through System(), which finds the audio system and registers the id on first use. Stop,
 * IsPlaying and OnDestroy test the id instead: a non-zero id implies that the system pointer is
 * set.
 */
#include "platform/audio/AudioSource.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSystem.h"

void AudioSource::Awake() {
    System();
}

AudioSystem* AudioSource::System() {
    if (system == nullptr) {
        if (gameObject == nullptr) return nullptr;
        system = &AudioSystem::Of(gameObject->GetScene().GetEngine());
    }
    if (id == 0) id = system->AddSource();
    return system;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    if (AudioSystem* s = System()) s->Play(id, clip, loop, volume);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale, SoundPlacement where) {
    if (!IsActiveAndEnabled()) return;
    if (AudioSystem* s = System()) s->PlayOneShot(id, oneShot, volume * volumeScale, where);
}

void AudioSource::Stop() {
    if (id != 0) system->Stop(id);
}

bool AudioSource::IsPlaying() const {
    return id != 0 && system->IsPlaying(id);
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (id != 0) system->RemoveSource(id);
    // With id 0, a later Stop or IsPlaying does nothing.
    id = 0;
}
