#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

/// The waveforms of the synthesiser. The pitched ones are sums of sines (so they start at
/// zero and stay below the Nyquist limit for notes up to about C7); the noises are filtered
/// white noise whose `freq` is the filter's cutoff.
enum class Wave { Sine, Soft, Square, Saw, NoiseLow, NoiseHigh };

/// One sound event: a waveform under an envelope that rises from silence over `attack`,
/// falls exponentially with time constant `decay` (0: holds its level) and fades to silence
/// over the last `release` seconds, so every tone starts and ends without a click.
struct Tone {
    Wave wave = Wave::Sine;
    /// Seconds from the start of the buffer.
    float start = 0.0f;
    /// Length in seconds, release included.
    float seconds = 0.1f;
    /// Hz at the start; for noises the cutoff.
    float freq = 440.0f;
    /// Hz at the end, reached by an exponential glide; 0 keeps `freq`.
    float freqEnd = 0.0f;
    float gain = 1.0f;
    float attack = 0.004f;
    float decay = 0.0f;
    float release = 0.01f;
};

/// A mono buffer that tones are mixed into, then turned into a clip. A looping buffer wraps
/// what sounds past its end round to its start, so the loop joins without a seam. Tones that
/// are the same but for their start time are rendered once and copied.
class SynthBuffer {
public:
    SynthBuffer(int sampleRate, double seconds, bool loop);

    int SampleRate() const { return rate; }
    std::size_t Size() const { return samples.size(); }
    const std::vector<float>& Samples() const { return samples; }

    void Add(const Tone& tone);
    /// A tone held over the whole loop whose pitch and swell are rounded to whole cycles of
    /// the loop, so it runs on across the seam. `swellCycles` slow rises and falls of ±`swell`.
    void AddDrone(Wave wave, float freq, float gain, int swellCycles, float swell);
    /// Scales the buffer so its largest sample is `peak` (< 1: nothing clips).
    void Normalise(float peak);
    AudioClip TakeClip(std::string name);

    /// Equal-tempered frequency of a MIDI note (69 = A4 = 440 Hz).
    static float NoteHz(int midi);

private:
    struct Rendered {
        Tone tone;  // start ignored
        std::vector<float> pcm;
    };

    const std::vector<float>& Render(const Tone& tone);
    void Mix(const std::vector<float>& pcm, std::int64_t at);

    int rate;
    bool loop;
    std::vector<float> samples;
    std::vector<Rendered> cache;
    std::vector<float> scratch;
    std::uint32_t noiseState = 0x9E3779B9u;
};
