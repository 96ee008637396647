/*
 * Synthesises tones and drones into one mono float buffer that ends up as a clip. Add gets a
 * tone's samples from Render, which reuses short ones made before, and mixes them in at the tone's
 * start; AddDrone writes into the buffer directly. Both add to what is there, so Normalise belongs
 * after the last of them and TakeClip, which gives the samples away, at the very end. Noise tones
 * share one running generator state, so their order changes their samples.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace {
constexpr int kTableBits = 11;
constexpr int kTableSize = 1 << kTableBits;
constexpr int kFilterUpdate = 32;        // samples between recomputing a gliding filter's coefficient
constexpr float kKeepSeconds = 0.75f;    // rendered tones up to this long are kept for reuse
constexpr std::size_t kSwellBlock = 64;  // samples over which a drone's slow swell is held linear

using Table = std::array<float, kTableSize + 1>;  // one extra entry for interpolation

struct Tables {
    Table sine{}, soft{}, square{}, saw{};
};

// Builds a table as a sum of harmonics of the sine table, scaled to a peak of 1.
void Harmonics(Table& out, const Table& sine, std::initializer_list<std::pair<int, float>> partials) {
    float peak = 0.0f;
    for (int i = 0; i < kTableSize; ++i) {
        float v = 0.0f;
        // Harmonic h at step i is the sine entry i * h, wrapped by the mask: step 1000 of harmonic
        // 3 reads 3000 & 2047 = 952. The mask works only while the table size is a power of two.
        for (auto [h, a] : partials) v += a * sine[static_cast<std::size_t>((i * h) & (kTableSize - 1))];
        out[static_cast<std::size_t>(i)] = v;
        peak = std::max(peak, std::fabs(v));
    }
    for (int i = 0; i < kTableSize; ++i) out[static_cast<std::size_t>(i)] /= peak;
    out[kTableSize] = out[0];
}

const Tables& WaveTables() {
    // Built on the first call and shared from then on. The sine has to be filled first, since the
    // other tables are sums of it.
    static const Tables tables = [] {
        Tables t;
        for (int i = 0; i <= kTableSize; ++i) {
            t.sine[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kTableSize));
        }
        Harmonics(t.soft, t.sine, {{1, 1.0f}, {2, 0.35f}, {3, 0.15f}});
        Harmonics(t.square, t.sine, {{1, 1.0f}, {3, 1.0f / 3}, {5, 1.0f / 5}, {7, 1.0f / 7}, {9, 1.0f / 9}});
        Harmonics(t.saw, t.sine,
                  {{1, 1.0f},
                   {2, 1.0f / 2},
                   {3, 1.0f / 3},
                   {4, 1.0f / 4},
                   {5, 1.0f / 5},
                   {6, 1.0f / 6},
                   {7, 1.0f / 7},
                   {8, 1.0f / 8}});
        return t;
    }();
    return tables;
}

const Table& TableFor(Wave wave) {
    const Tables& t = WaveTables();
    switch (wave) {
        case Wave::Soft:
            return t.soft;
        case Wave::Square:
            return t.square;
        case Wave::Saw:
            return t.saw;
        default:
            return t.sine;
    }
}

// The key of Render's cache, compared exactly and without the start time. A new field of Tone that
// changes the sound must be added here, or Render returns samples made for another tone.
bool SameSound(const Tone& a, const Tone& b) {
    return a.wave == b.wave && a.seconds == b.seconds && a.freq == b.freq && a.freqEnd == b.freqEnd &&
           a.gain == b.gain && a.attack == b.attack && a.decay == b.decay && a.release == b.release;
}

float LowPassCoefficient(double cutoff, int rate) {
    // The share of the remaining distance a one-pole low-pass covers per sample: 1000 Hz at a rate
    // of 44100 gives 1 - exp(-0.142), about 0.13.
    return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * std::max(cutoff, 1.0) / rate));
}

// A phase accumulator: a full cycle is 2^32, so wrapping is free.
constexpr double kPhaseCycle = 4294967296.0;
constexpr int kFracBits = 32 - kTableBits;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kFracBits);

inline float Lookup(const Table& table, std::uint32_t phase) {
    // The top 11 bits pick the entry and the lower 21 the fraction: phase 2^31, half a cycle, is
    // exactly entry 1024. The index is at most 2047, so index + 1 reaches no further than the
    // extra entry.
    const std::uint32_t index = phase >> kFracBits;
    const float frac = static_cast<float>(phase & ((1u << kFracBits) - 1)) * kFracScale;
    return table[index] + frac * (table[index + 1] - table[index]);
}

// Shapes a rendered tone: a linear rise over the attack, an exponential fall after it and a
// linear fade to silence over the release. Separate passes keep the loops free of branches.
void ApplyEnvelope(std::vector<float>& pcm, const Tone& tone, int rate) {
    const std::size_t n = pcm.size();
    const auto attack =
        std::min(n, static_cast<std::size_t>(std::max(0.0f, tone.attack) * static_cast<float>(rate)));
    for (std::size_t i = 0; i < attack; ++i) pcm[i] *= static_cast<float>(i) / static_cast<float>(attack);
    if (tone.decay > 0.0f) {
        const float step = std::exp(-1.0f / (tone.decay * static_cast<float>(rate)));
        float fall = 1.0f;
        for (std::size_t i = attack; i < n; ++i) {
            pcm[i] *= fall;
            fall *= step;
        }
    }
    const auto release =
        std::min(n, static_cast<std::size_t>(std::max(0.0f, tone.release) * static_cast<float>(rate)));
    // Runs back from the last sample, which becomes exactly zero. In a tone shorter than attack
    // and release together, both ramps multiply where they overlap.
    for (std::size_t k = 0; k < release; ++k)
        pcm[n - 1 - k] *= static_cast<float>(k) / static_cast<float>(release);
}
}  // namespace

SynthBuffer::SynthBuffer(int sampleRate, double seconds, bool looping)
    : rate(sampleRate),
      loop(looping),
      samples(static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate))) {}

float SynthBuffer::NoteHz(int midi) {
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

// The result refers to the cache or the scratch buffer, so it holds only until the next call: a
// new entry may move the cache, and a long tone overwrites the scratch. Add mixes it in at once.
const std::vector<float>& SynthBuffer::Render(const Tone& tone) {
    for (const Rendered& r : cache) {
        if (SameSound(r.tone, tone)) return r.pcm;
    }
    const auto length =
        static_cast<std::size_t>(std::llround(std::max(0.0f, tone.seconds) * static_cast<float>(rate)));
    // Long tones seldom repeat: they are rendered into the scratch buffer, which stays warm in
    // the cache, and only short ones are kept for reuse.
    const bool keep = length <= static_cast<std::size_t>(kKeepSeconds * static_cast<float>(rate));
    std::vector<float>& pcm = keep ? cache.emplace_back().pcm : scratch;
    pcm.resize(length);
    const double endHz = tone.freqEnd > 0.0f ? tone.freqEnd : tone.freq;
    // Factor per sample over length - 1 steps, so the last sample reaches the end pitch: 440 to
    // 880 Hz over 1001 samples is 2^(1/1000) each. Add lets only a positive freq through, which
    // the division needs.
    const auto glide = static_cast<float>(
        length > 1 ? std::pow(endHz / tone.freq, 1.0 / static_cast<double>(length - 1)) : 1.0);
    const float gain = tone.gain;

    if (tone.wave == Wave::NoiseLow || tone.wave == Wave::NoiseHigh) {
        const bool high = tone.wave == Wave::NoiseHigh;
        float hz = tone.freq;
        float low = 0.0f;
        float coefficient = 0.0f;
        // Worked on as a local copy and stored after the loop, so the next noise tone goes on
        // where this one ended. Xorshift never leaves zero, hence the seed must not be zero.
        std::uint32_t state = noiseState;
        for (std::size_t i = 0; i < length; ++i) {
            if (i % kFilterUpdate == 0) coefficient = LowPassCoefficient(hz, rate);
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const float white = static_cast<float>(static_cast<std::int32_t>(state)) * (1.0f / 2147483648.0f);
            low += coefficient * (white - low);
            pcm[i] = (high ? white - low : low) * gain;
            hz *= glide;
        }
        noiseState = state;
    } else {
        const Table& table = TableFor(tone.wave);
        std::uint32_t phase = 0;
        float increment = static_cast<float>(tone.freq * kPhaseCycle / rate);
        for (std::size_t i = 0; i < length; ++i) {
            pcm[i] = Lookup(table, phase) * gain;
            // Goes through a 64-bit integer because converting a float of 2^32 or more straight to
            // 32 bits is undefined; this way a pitch above the sample rate just wraps.
            phase += static_cast<std::uint32_t>(static_cast<std::int64_t>(increment));
            increment *= glide;
        }
    }
    ApplyEnvelope(pcm, tone, rate);
    if (keep) {
        cache.back().tone = tone;
        cache.back().tone.start = 0.0f;
    }
    return pcm;
}

void SynthBuffer::Mix(const std::vector<float>& pcm, std::int64_t at) {
    const auto size = static_cast<std::int64_t>(samples.size());
    if (size == 0) return;
    std::size_t from = 0;  // first sample of pcm still to mix
    if (loop) {
        at %= size;
        // The remainder keeps the sign of `at`: in a loop of 1000 samples, -300 becomes 700.
        if (at < 0) at += size;
    } else if (at >= size) {
        return;
    } else if (at < 0) {
        from = static_cast<std::size_t>(-at);
        at = 0;
    }
    // Copy in runs up to the end of the buffer; a loop carries on from its start.
    auto pos = static_cast<std::size_t>(at);
    while (from < pcm.size()) {
        // In a loop of 1000 samples, a tone of 2500 placed at 900 is added in runs of 100, 1000,
        // 1000 and 400.
        const std::size_t run = std::min(pcm.size() - from, samples.size() - pos);
        float* out = samples.data() + pos;
        const float* in = pcm.data() + from;
        for (std::size_t i = 0; i < run; ++i) out[i] += in[i];
        from += run;
        if (!loop) break;
        pos = 0;
    }
}

void SynthBuffer::Add(const Tone& tone) {
    // Written as negations so that NaN is turned away too.
    if (!(tone.freq > 0.0f) || !(tone.seconds > 0.0f)) return;
    Mix(Render(tone), std::llround(static_cast<double>(tone.start) * rate));
}

void SynthBuffer::AddDrone(Wave wave, float freq, float gain, int swellCycles, float swell) {
    const std::size_t n = samples.size();
    if (n == 0) return;
    // Whole cycles over the loop: the phase comes back to where it began at the seam.
    const double loopSeconds = static_cast<double>(n) / rate;
    // 110.3 Hz over a loop of 2 s is 220.6 cycles, rounded to 221, so 110.5 Hz sounds.
    const double cycles = std::max(1.0, std::round(freq * loopSeconds));
    const auto increment =
        static_cast<std::uint32_t>(std::llround(cycles * kPhaseCycle / static_cast<double>(n)));
    const auto swellIncrement = static_cast<std::uint32_t>(
        std::llround(std::max(0, swellCycles) * kPhaseCycle / static_cast<double>(n)));
    const Table& table = TableFor(wave);
    const Table& sine = TableFor(Wave::Sine);
    std::uint32_t phase = 0;
    std::uint32_t swellPhase = 0;
    float level = gain * (1.0f + swell * Lookup(sine, 0));
    for (std::size_t block = 0; block < n; block += kSwellBlock) {
        const std::size_t end = std::min(n, block + kSwellBlock);
        swellPhase += swellIncrement * static_cast<std::uint32_t>(end - block);
        const float next = gain * (1.0f + swell * Lookup(sine, swellPhase));
        const float slope = (next - level) / static_cast<float>(end - block);
        for (std::size_t i = block; i < end; ++i) {
            samples[i] += Lookup(table, phase) * level;
            phase += increment;
            level += slope;
        }
        // Drops the rounding error that adding the slope has built up.
        level = next;
    }
}

void SynthBuffer::Normalise(float peak) {
    float largest = 0.0f;
    for (float s : samples) largest = std::max(largest, std::fabs(s));
    // A silent or empty buffer has no peak to divide by.
    if (largest <= 0.0f) return;
    const float scale = peak / largest;
    for (float& s : samples) s *= scale;
}

AudioClip SynthBuffer::TakeClip(std::string name) {
    cache.clear();
    return AudioClip(std::move(name), rate, std::move(samples));
}
