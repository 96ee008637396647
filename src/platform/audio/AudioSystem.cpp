/*
 * Passes play and stop requests, stamped with real time, to the backend and keeps per source the
 * times at which its sounds end. IsPlaying is answered from those times alone; the backend is not
 * asked. While deferring is set, requests are queued instead, and the first ReadInput after an
 * EndFrame replays them in order through the same public methods. A request whose source id is
 * unknown or already removed is dropped.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/MixerAudio.h"

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> b, bool isSilent)
    : backend(std::move(b)), silent(isSilent) {}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::BeginShutdown() {
    return backend && backend->BeginClose();
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* found = engine.FindSystem<AudioSystem>()) return *found;
    return engine.AddSystem(CreateAudio(true));
}

// Without a current engine the time stays 0, so the end times are then just clip lengths.
double AudioSystem::Now() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().RealTime() : 0.0;
}

AudioRequest AudioSystem::Request(AudioRequestKind kind, int source) const {
    AudioRequest r;
    r.kind = kind;
    r.source = source;
    r.realTime = Now();
    return r;
}

int AudioSystem::AddSource() {
    const int id = ++nextSource;
    sources.emplace(id, SourceState{});
    return id;
}

void AudioSystem::RemoveSource(int source) {
    // An id that is already gone does not reach the backend again. Requests still queued for a
    // removed source are dropped when replayed, because the lookup fails.
    if (sources.erase(source) == 0) return;
    backend->RemoveSource(source);
}

void AudioSystem::ReadInput() {
    if (!deferring || !firstFrameOver) return;
    // Must be cleared before the loop: Apply calls Play, PlayOneShot and Stop, which would
    // otherwise append to the vector being walked.
    deferring = false;
    for (const Deferred& d : deferred) Apply(d);
    deferred.clear();
    deferred.shrink_to_fit();
}

void AudioSystem::EndFrame() {
    firstFrameOver = true;
}

void AudioSystem::Apply(const Deferred& d) {
    switch (d.kind) {
        case AudioRequestKind::Play:
            Play(d.source, d.clip, d.loop, d.volume);
            break;
        case AudioRequestKind::PlayOneShot:
            PlayOneShot(d.source, *d.clip, d.volume, d.where);
            break;
        case AudioRequestKind::Stop:
            Stop(d.source);
            break;
    }
}

void AudioSystem::Play(int source, const AudioClip* clip, bool loop, float volume) {
    if (deferring) {
        deferred.push_back({AudioRequestKind::Play, source, clip, loop, volume, {}});
        return;
    }
    auto it = sources.find(source);
    if (it == sources.end()) return;
    // The hook is emptied before it runs, so a sound requested from inside it does not run it
    // again. It comes before the clip's name and length are read, since it may be what fills them
    // in.
    if (beforeFirstSound) std::exchange(beforeFirstSound, nullptr)();
    AudioRequest r = Request(AudioRequestKind::Play, source);
    r.loop = loop;
    r.volume = volume;
    if (clip != nullptr) r.clip = clip->name;
    backend->Play(r, clip);

    SourceState& s = it->second;
    s.own = clip != nullptr && !clip->samples.empty();
    s.loop = loop;
    // A 1.5 s clip started at real time 10.0 ends at 11.5; a looping one ignores this time. The
    // one-shots' end is left alone, as they go on sounding.
    s.ownEnd = r.realTime + (clip != nullptr ? clip->Length() : 0.0);
}

void AudioSystem::PlayOneShot(int source, const AudioClip& clip, float volume, SoundPlacement where) {
    if (deferring) {
        // Keeps the clip's address, so the clip must live until the queue is replayed.
        deferred.push_back({AudioRequestKind::PlayOneShot, source, &clip, false, volume, where});
        return;
    }
    auto it = sources.find(source);
    if (it == sources.end()) return;
    if (beforeFirstSound) std::exchange(beforeFirstSound, nullptr)();
    AudioRequest r = Request(AudioRequestKind::PlayOneShot, source);
    r.volume = volume;
    r.clip = clip.name;
    r.placement = where;
    backend->PlayOneShot(r, clip);
    // The latest end wins: a short hit ending at 10.2 does not shorten a long one that lasts until
    // 12.0.
    it->second.oneShotsEnd = std::max(it->second.oneShotsEnd, r.realTime + clip.Length());
}

void AudioSystem::Stop(int source) {
    if (deferring) {
        deferred.push_back({AudioRequestKind::Stop, source, nullptr, false, 0.0f, {}});
        return;
    }
    auto it = sources.find(source);
    if (it == sources.end()) return;
    backend->Stop(Request(AudioRequestKind::Stop, source));
    it->second = SourceState{};
}

bool AudioSystem::IsPlaying(int source) const {
    auto it = sources.find(source);
    if (it == sources.end()) return false;
    const SourceState& s = it->second;
    const double now = Now();
    return (s.own && (s.loop || now < s.ownEnd)) || now < s.oneShotsEnd;
}

HeadlessAudio* AudioSystem::Recorder() const {
    return dynamic_cast<HeadlessAudio*>(backend.get());
}

std::unique_ptr<AudioSystem> CreateAudio(bool headless) {
    if (headless) return std::make_unique<AudioSystem>(std::make_unique<HeadlessAudio>(), true);
    std::string error;
    if (auto mixer = MixerAudio::Open(&error)) {
        auto audio = std::make_unique<AudioSystem>(std::move(mixer), false);
        // Only a system with a real device defers; the recording ones take each request at once.
        audio->DeferFirstFrame();
        return audio;
    }
    std::fprintf(stderr,
                 "corvella: no audio device (%s); the game runs without sound. Connect one, or set "
                 "SDL_AUDIODRIVER to pick another driver.\n",
                 error.empty() ? "unknown reason" : error.c_str());
    return std::make_unique<AudioSystem>(std::make_unique<HeadlessAudio>(), true);
}
