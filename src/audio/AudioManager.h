#pragma once

#include "core/HandlerList.h"
#include "platform/Component.h"

/// Owns the sound and music switches: reads them from the store each time it is enabled,
/// flips and stores them on request, and announces every change. The store holds the inverse
/// of the flags: 0 = on, anything else = off.
class AudioManager final : public Component {
public:
    using StatusChanged = HandlerList<bool>;

    static AudioManager* instance;
    /// Announce the new value of a switch. They belong to the class, not to one manager:
    /// handlers may be added before any AudioManager exists and stay until removed, for as
    /// long as the current engine lives (which owns them; a debug build names a handler left
    /// at its shutdown). Not raised when empty.
    static StatusChanged& OnSoundStatusChangedEvent();
    static StatusChanged& OnMusicStatusChangedEvent();

    bool isSoundEnabled = true;
    bool isMusicEnabled = true;

    /// Flips `isSoundEnabled`, stores it and raises OnSoundStatusChangedEvent with the new
    /// value; every handler has run when it returns.
    void ToggleSound();
    /// The same for `isMusicEnabled` and OnMusicStatusChangedEvent.
    void ToggleMusic();

    void Awake() override;
    /// Reads both switches from the store; raises an event with false for a switch that is off.
    void OnEnable() override;
    void OnDestroy() override;
};
