#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

/// Mono samples in [-1, 1] at `fromRate` as 16-bit samples at `toRate`, by straight-line
/// interpolation; out-of-range values are clipped and NaN is silence.
std::vector<std::int16_t> ResampleToPcm16(const std::vector<float>& samples, int fromRate, int toRate);

/// Plays through SDL_mixer. Each source's own sound and each one-shot gets a mixer channel of
/// its own; the backend remembers which source started what on which channel, so that stopping
/// a source silences exactly its sounds. Clips become mixer chunks, converted once to the
/// device's format and cached by clip.
class MixerAudio final : public AudioBackend {
public:
    /// Opens the default audio device; null with `error` saying why when there is none.
    /// Never waits on a missing device: SDL's drivers fail at once.
    static std::unique_ptr<MixerAudio> Open(std::string* error);
    ~MixerAudio() override;

    void Play(const AudioRequest& request, const AudioClip* clip) override;
    void PlayOneShot(const AudioRequest& request, const AudioClip& clip) override;
    void Stop(const AudioRequest& request) override;
    void RemoveSource(int source) override;

    /// Channels mixing right now (for tests with the dummy driver).
    int PlayingChannels() const;

private:
    struct Chunk {
        std::uint64_t clipId = 0;
        Mix_Chunk* chunk = nullptr;
        std::vector<std::uint8_t> pcm;  // the converted samples the chunk points into
    };
    struct ChannelUse {
        int source = 0;    // 0: nobody
        bool own = false;  // the source's own sound, not a one-shot
    };

    MixerAudio() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void Start(int source, bool own, Mix_Chunk* chunk, bool loop, float volume);
    void Halt(int source, bool ownOnly);

    int deviceRate = 0;
    std::uint16_t deviceFormat = 0;
    int deviceChannels = 0;
    std::unordered_map<const AudioClip*, Chunk> chunks;
    std::vector<ChannelUse> channels;
};
