#pragma once

#include <string>

class AudioClip;

/// What was asked of a source. Headless runs record these so tests and tools can read them.
enum class AudioRequestKind { Play, PlayOneShot, Stop };

/// "play", "once" or "stop".
constexpr const char* ToString(AudioRequestKind kind) {
    switch (kind) {
        case AudioRequestKind::Play:
            return "play";
        case AudioRequestKind::PlayOneShot:
            return "once";
        case AudioRequestKind::Stop:
            break;
    }
    return "stop";
}

/// Where a one-shot sounds: its place between the speakers and whether its pitch is varied.
struct SoundPlacement {
    /// -1 full left, 0 the middle, 1 full right.
    float pan = 0.0f;
    /// A little higher or lower than written, a new amount each time (hits that come by the
    /// hundred do not sound as one buzzing clip).
    bool varyPitch = false;
};

struct AudioRequest {
    AudioRequestKind kind = AudioRequestKind::Play;
    /// The source's id (see `AudioSystem::AddSource`).
    int source = 0;
    /// The clip's name; empty for a stop, or a play with no clip.
    std::string clip;
    /// Effective volume 0..1 (source volume times the one-shot's scale).
    float volume = 1.0f;
    bool loop = false;
    /// A one-shot's place and pitch.
    SoundPlacement placement;
    /// Real seconds since start when the request was made.
    double realTime = 0.0;
};

/// The device side of audio: turns source requests into sound. One backend plays through
/// SDL's audio device, the other makes no sound and records every request.
class AudioBackend {
public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    /// Starts `clip` from its beginning as the source's own sound, replacing what that sound
    /// was; with no clip the own sound just stops. One-shots of the source go on.
    virtual void Play(const AudioRequest& request, const AudioClip* clip) = 0;
    /// Starts `clip` once on top of whatever the source is playing.
    virtual void PlayOneShot(const AudioRequest& request, const AudioClip& clip) = 0;
    /// Silences everything the source started, its own sound and its one-shots.
    virtual void Stop(const AudioRequest& request) = 0;
    /// The source is gone; forget it.
    virtual void RemoveSource(int /*source*/) {}
    /// Nothing more will be played: a backend whose closing waits starts closing now, and
    /// its destructor finishes it; true when it did.
    virtual bool BeginClose() { return false; }
};
