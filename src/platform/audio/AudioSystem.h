#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/audio/AudioBackend.h"

class AudioClip;
class Engine;
class HeadlessAudio;

/// The engine-wide audio: hands the requests of every `AudioSource` to a backend and keeps
/// the timeline that says whether a source is still sounding. Sound runs in real time: the
/// game time scale does not pause it.
class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend, bool silent = false);
    ~AudioSystem() override;

    /// The engine's audio system; a silent, recording one is added when the engine has none
    /// (tests and tools that never opened a device).
    static AudioSystem& Of(Engine& engine);

    /// A new source id (never 0).
    int AddSource();
    void RemoveSource(int source);

    /// Starts `clip` from its beginning as the source's own sound; null only stops that sound.
    void Play(int source, const AudioClip* clip, bool loop, float volume);
    /// Plays `clip` once on top of whatever the source is playing, placed as `where` says.
    void PlayOneShot(int source, const AudioClip& clip, float volume, SoundPlacement where = {});
    /// Stops the source's own sound and its one-shots.
    void Stop(int source);
    /// True while the source's own sound or one of its one-shots is sounding.
    bool IsPlaying(int source) const;

    /// True when nothing can be heard (headless, or no audio device).
    bool Silent() const { return silent; }

    /// Runs `prepare` once, just before the first request reaches the backend (content uses it
    /// to synthesise the clips only when a sound is first asked for).
    void BeforeFirstSound(std::function<void()> prepare) { beforeFirstSound = std::move(prepare); }
    /// Holds every request of the first frame back until the next frame begins, so that what
    /// the first sounds need (synthesis, conversion to the device's rate) is not on the way to
    /// the first picture. Requests keep their order.
    void DeferFirstFrame() { deferring = true; }

    void ReadInput() override;
    void EndFrame() override;
    bool BeginShutdown() override;
    /// The recording backend when there is one (headless and silent runs), else null.
    HeadlessAudio* Recorder() const;

private:
    struct SourceState {
        bool own = false;  // its own sound was started and not stopped
        bool loop = false;
        double ownEnd = 0.0;       // real time when a non-looping own sound ends
        double oneShotsEnd = 0.0;  // real time when its last one-shot ends
    };

    struct Deferred {
        AudioRequestKind kind;
        int source;
        const AudioClip* clip;
        bool loop;
        float volume;
        SoundPlacement where;
    };

    static double Now();
    AudioRequest Request(AudioRequestKind kind, int source) const;
    void Apply(const Deferred& request);

    std::unique_ptr<AudioBackend> backend;
    bool silent;
    int nextSource = 0;
    std::unordered_map<int, SourceState> sources;
    std::function<void()> beforeFirstSound;
    bool deferring = false;
    bool firstFrameOver = false;
    std::vector<Deferred> deferred;
};

/// Opens audio: `headless` gives a silent backend that records every request; otherwise the
/// default device through SDL's audio API, or, with no device, a silent one and a single line
/// on stderr saying so.
std::unique_ptr<AudioSystem> CreateAudio(bool headless);
