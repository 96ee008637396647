/*
 * Turns clip names into sound on two sources. Both effect overloads end in Play, which reads the
 * sound switch, looks the name up and traces the request whether or not it was heard. Tracks take
 * the place of the music source's clip, and are traced only once the source has really been told
 * to start or stop. While enabled, the manager also follows the music switch through
 * AudioManager's events.
 */
#include "audio/SoundManager.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/ClipNames.h"
#include "audio/MusicTrace.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

SoundManager* SoundManager::instance = nullptr;

namespace {
constexpr float kSfxVolumeScale = 1.0f;
/// An effect at the field's edge: the far speaker still plays it at 1 - kEdgePan.
constexpr float kEdgePan = 0.7f;

// The comparison is exact, capitals included: "Bomb" does not find "bomb". Null entries in the
// list are skipped.
const AudioClip* FindByName(const std::vector<const AudioClip*>& clips, std::string_view name) {
    for (const AudioClip* clip : clips) {
        if (clip != nullptr && clip->name == name) return clip;
    }
    return nullptr;
}

// The switches are read at the moment of each request. A scene without its AudioManager
// plays nothing rather than failing.
bool SoundOn() {
    return AudioManager::instance != nullptr && AudioManager::instance->isSoundEnabled;
}
bool MusicOn() {
    return AudioManager::instance != nullptr && AudioManager::instance->isMusicEnabled;
}
}  // namespace

void SoundManager::Awake() {
    instance = this;
}

void SoundManager::OnDestroy() {
    // Another manager may have awoken since and taken the pointer; it must keep it.
    if (instance == this) instance = nullptr;
}

void SoundManager::OnEnable() {
    // The events outlive this manager, so each handler added here needs its matching Remove in
    // OnDisable.
    AudioManager::OnMusicStatusChangedEvent().Add(this, &SoundManager::MusicStatusChanged);
    AudioManager::OnSoundStatusChangedEvent().Add(this, &SoundManager::SoundStatusChanged);
}

void SoundManager::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent().Remove(this, &SoundManager::MusicStatusChanged);
    AudioManager::OnSoundStatusChangedEvent().Remove(this, &SoundManager::SoundStatusChanged);
}

const AudioClip* SoundManager::GetSfxAudioClipByName(std::string_view name) const {
    return FindByName(sfxAudioclips, name);
}

const AudioClip* SoundManager::GetBgAudioClipByName(std::string_view name) const {
    return FindByName(bgAudioClips, name);
}

void SoundManager::PlaySfxMusic(std::string_view name) {
    Play(name, {});
}

void SoundManager::PlaySfxMusic(std::string_view name, float worldX) {
    // A zero, negative or NaN width falls back to 1, which keeps the division below defined and
    // left and right unswapped.
    const float half = panHalfWidth > 0.0f ? panHalfWidth : 1.0f;
    const float side = worldX == worldX ? std::clamp(worldX / half, -1.0f, 1.0f) : 0.0f;  // NaN: the middle
    // With a half width of 2.8, worldX 1.4 gives side 0.5 and pan 0.35; anything from 2.8 outwards
    // gives 0.7.
    Play(name, {side * kEdgePan, true});
}

void SoundManager::Play(std::string_view name, SoundPlacement where) {
    bool played = false;
    if (SoundOn()) {
        const AudioClip* clip = GetSfxAudioClipByName(name);
        if (clip != nullptr && sfxMusicSource != nullptr) {
            sfxMusicSource->PlayOneShot(*clip, kSfxVolumeScale, where);
            played = true;
        }
    }
    Trace::Write(TraceEvents::kSfx, [&](TraceEvent& e) { e.Field("clip", name).Field("played", played); });
}

void SoundManager::PlayBgMusic(std::string_view name) {
    if (!MusicOn() || bgMusicSource == nullptr) return;
    // An unknown name sets a null clip, so the previous track does not play on under the new
    // request.
    bgMusicSource->SetClip(GetBgAudioClipByName(name));
    bgMusicSource->Play();
    MusicTrace::Started(MusicTrace::kBgSource, *bgMusicSource);
}

void SoundManager::StopBgMusic() {
    if (bgMusicSource == nullptr) return;
    bgMusicSource->Stop();
    MusicTrace::Stopped(MusicTrace::kBgSource, *bgMusicSource);
}

void SoundManager::MusicStatusChanged(bool isMusicEnabled) {
    if (isMusicEnabled) {
        // ToggleMusic flips the flag before it raises the event, so the check in PlayBgMusic
        // already sees music on.
        PlayBgMusic(ClipNames::kGameOverMusic);
    } else {
        StopBgMusic();
    }
}

void SoundManager::SoundStatusChanged(bool /*isSoundEnabled*/) {}
