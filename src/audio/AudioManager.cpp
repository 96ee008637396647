#include "audio/AudioManager.h"

#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"

AudioManager* AudioManager::instance = nullptr;

namespace {
/// The two switch events of one engine.
class SwitchEvents final : public EngineSystem {
public:
    SwitchEvents() = default;
    ~SwitchEvents() override {
        sound.ReportForgotten("AudioManager.OnSoundStatusChangedEvent");
        music.ReportForgotten("AudioManager.OnMusicStatusChangedEvent");
    }
    AudioManager::StatusChanged sound;
    AudioManager::StatusChanged music;
};

constexpr const char* kSoundEventName = "OnSoundStatusChangedEvent";
constexpr const char* kMusicEventName = "OnMusicStatusChangedEvent";

// An event with no handler is not raised at all, and then not traced either.
void RaiseIfHeard(const AudioManager::StatusChanged& event, const char* name, bool value) {
    if (event.Count() == 0) return;
    Trace::Write(TraceEvents::kRaise, [&](TraceEvent& e) { e.Field("name", name).Field("value", value); });
    event.Raise(value);
}

// The stored integer means "off" whenever it is not 0.
bool ReadSwitch(const char* key, std::int32_t fallback) {
    return Prefs::GetInt(key, fallback) == 0;
}

// Stores the flag from before the toggle: 1 when the switch was on and is now off.
void StoreToggled(const char* key, bool wasOn) {
    Prefs::SetInt(key, wasOn ? 1 : 0);
}
}  // namespace

AudioManager::StatusChanged& AudioManager::OnSoundStatusChangedEvent() {
    return Engine::Current().OwnSystem<SwitchEvents>().sound;
}

AudioManager::StatusChanged& AudioManager::OnMusicStatusChangedEvent() {
    return Engine::Current().OwnSystem<SwitchEvents>().music;
}

void AudioManager::Awake() {
    instance = this;
}

void AudioManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AudioManager::OnEnable() {
    isSoundEnabled = ReadSwitch(StoredKeys::kIsSoundEnabled, StoredKeys::kIsSoundEnabledDefault);
    isMusicEnabled = ReadSwitch(StoredKeys::kIsMusicEnabled, StoredKeys::kIsMusicEnabledDefault);
    // A switch that is on is not announced: listeners read the flags themselves.
    if (!isSoundEnabled) RaiseIfHeard(OnSoundStatusChangedEvent(), kSoundEventName, false);
    if (!isMusicEnabled) RaiseIfHeard(OnMusicStatusChangedEvent(), kMusicEventName, false);
}

void AudioManager::ToggleSound() {
    const bool wasOn = isSoundEnabled;
    isSoundEnabled = !wasOn;
    StoreToggled(StoredKeys::kIsSoundEnabled, wasOn);
    RaiseIfHeard(OnSoundStatusChangedEvent(), kSoundEventName, isSoundEnabled);
}

void AudioManager::ToggleMusic() {
    const bool wasOn = isMusicEnabled;
    isMusicEnabled = !wasOn;
    StoreToggled(StoredKeys::kIsMusicEnabled, wasOn);
    RaiseIfHeard(OnMusicStatusChangedEvent(), kMusicEventName, isMusicEnabled);
}
