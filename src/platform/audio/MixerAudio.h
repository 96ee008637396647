#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoiceMixer.h"

/// Mono samples in [-1, 1] at `fromRate` as 16-bit samples at `toRate`, by straight-line
/// interpolation; out-of-range values are clipped and NaN is silence.
std::vector<std::int16_t> ResampleToPcm16(const std::vector<float>& samples, int fromRate, int toRate);

/// Plays through the default audio device, opened with SDL's own audio API, mixing with the
/// game's own `VoiceMixer` (voice cap per clip, limiter) in the device's callback. Each
/// source's own sound and each one-shot is a voice that remembers its source, so that stopping
/// a source silences exactly its sounds. Clips are converted once to the device's rate and kept.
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
    /// Closes the device on a thread of its own: SDL's close waits for the device's thread
    /// to play out twice its buffer (some 70 ms), which the rest of the game's end need not.
    bool BeginClose() override;

    /// Voices sounding right now (for tests with the dummy driver).
    int PlayingChannels() const;

private:
    explicit MixerAudio(int deviceRate);
    const VoiceMixer::Pcm* PcmFor(const AudioClip& clip);
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    mutable std::mutex lock;  // the device's thread mixes while the game starts and stops voices
    VoiceMixer mixer;
    std::uint32_t device = 0;  // SDL's id of the open device; 0 until it is open
    std::thread closing;       // BeginClose's, joined by the destructor
};
