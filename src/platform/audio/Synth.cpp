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
constexpr int kFilterUpdate = 32;  // samples between recomputing a gliding filter's coefficient

using Table = std::array<float, kTableSize + 1>;  // one extra entry for interpolation

struct Tables {
    Table sine{}, soft{}, square{}, saw{};
};

// Builds a table as a sum of harmonics of the sine table, scaled to a peak of 1.
void Harmonics(Table& out, const Table& sine, std::initializer_list<std::pair<int, float>> partials) {
    float peak = 0.0f;
    for (int i = 0; i < kTableSize; ++i) {
        float v = 0.0f;
        for (auto [h, a] : partials) v += a * sine[static_cast<std::size_t>((i * h) & (kTableSize - 1))];
        out[static_cast<std::size_t>(i)] = v;
        peak = std::max(peak, std::fabs(v));
    }
    for (int i = 0; i < kTableSize; ++i) out[static_cast<std::size_t>(i)] /= peak;
    out[kTableSize] = out[0];
}

const Tables& WaveTables() {
    static const Tables tables = [] {
        Tables t;
        for (int i = 0; i <= kTableSize; ++i) {
            t.sine[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kTableSize));
        }
        Harmonics(t.soft, t.sine, {{1, 1.0f}, {2, 0.35f}, {3, 0.15f}});
        Harmonics(t.square, t.sine, {{1, 1.0f}, {3, 1.0f / 3}, {5, 1.0f / 5}, {7, 1.0f / 7}, {9, 1.0f / 9}});
        Harmonics(t.saw, t.sine,
                  {{1, 1.0f}, {2, 1.0f / 2}, {3, 1.0f / 3}, {4, 1.0f / 4}, {5, 1.0f / 5}, {6, 1.0f / 6}, {7, 1.0f / 7},
                   {8, 1.0f / 8}});
        return t;
    }();
    return tables;
}

const Table& TableFor(Wave wave) {
    const Tables& t = WaveTables();
    switch (wave) {
        case Wave::Soft: return t.soft;
        case Wave::Square: return t.square;
        case Wave::Saw: return t.saw;
        default: return t.sine;
    }
}

bool SameSound(const Tone& a, const Tone& b) {
    return a.wave == b.wave && a.seconds == b.seconds && a.freq == b.freq && a.freqEnd == b.freqEnd &&
           a.gain == b.gain && a.attack == b.attack && a.decay == b.decay && a.release == b.release;
}

float LowPassCoefficient(double cutoff, int rate) {
    return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * std::max(cutoff, 1.0) / rate));
}

// The envelope of a tone, stepped one sample at a time.
class Envelope {
public:
    Envelope(const Tone& tone, int rate, std::size_t toneLength)
        : attackSamples(std::max(0.0f, tone.attack) * static_cast<float>(rate)),
          releaseSamples(std::max(0.0f, tone.release) * static_cast<float>(rate)),
          decayStep(tone.decay > 0.0f ? std::exp(-1.0f / (tone.decay * static_cast<float>(rate))) : 1.0f),
          gain(tone.gain),
          length(toneLength) {}

    float Next(std::size_t i) {
        const float fi = static_cast<float>(i);
        float level = gain;
        if (fi < attackSamples) {
            level *= fi / attackSamples;
        } else {
            level *= fall;
            fall *= decayStep;
        }
        const float left = static_cast<float>(length - 1 - i);
        if (left < releaseSamples) level *= left / releaseSamples;
        return level;
    }

private:
    float attackSamples;
    float releaseSamples;
    float decayStep;
    float gain;
    float fall = 1.0f;
    std::size_t length;
};
}  // namespace

SynthBuffer::SynthBuffer(int sampleRate, double seconds, bool looping)
    : rate(sampleRate), loop(looping), samples(static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate))) {}

float SynthBuffer::NoteHz(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

const std::vector<float>& SynthBuffer::Render(const Tone& tone) {
    for (const Rendered& r : cache) {
        if (SameSound(r.tone, tone)) return r.pcm;
    }
    const std::size_t length = static_cast<std::size_t>(std::llround(std::max(0.0f, tone.seconds) * static_cast<float>(rate)));
    std::vector<float> pcm(length);
    Envelope env(tone, rate, length);
    const double endHz = tone.freqEnd > 0.0f ? tone.freqEnd : tone.freq;
    const double glide = length > 1 ? std::pow(endHz / tone.freq, 1.0 / static_cast<double>(length - 1)) : 1.0;
    double hz = tone.freq;

    if (tone.wave == Wave::NoiseLow || tone.wave == Wave::NoiseHigh) {
        const bool high = tone.wave == Wave::NoiseHigh;
        float low = 0.0f;
        float coefficient = LowPassCoefficient(hz, rate);
        for (std::size_t i = 0; i < length; ++i) {
            if (i % kFilterUpdate == 0) coefficient = LowPassCoefficient(hz, rate);
            noiseState ^= noiseState << 13;
            noiseState ^= noiseState >> 17;
            noiseState ^= noiseState << 5;
            const float white = static_cast<float>(noiseState) * (2.0f / 4294967295.0f) - 1.0f;
            low += coefficient * (white - low);
            pcm[i] = (high ? white - low : low) * env.Next(i);
            hz *= glide;
        }
    } else {
        const Table& table = TableFor(tone.wave);
        double phase = 0.0;  // in table entries
        const double perHz = static_cast<double>(kTableSize) / rate;
        for (std::size_t i = 0; i < length; ++i) {
            const auto index = static_cast<std::size_t>(phase);
            const float frac = static_cast<float>(phase - static_cast<double>(index));
            const float v = table[index] + frac * (table[index + 1] - table[index]);
            pcm[i] = v * env.Next(i);
            phase += hz * perHz;
            if (phase >= kTableSize) phase -= kTableSize;
            hz *= glide;
        }
    }
    Tone key = tone;
    key.start = 0.0f;
    cache.push_back(Rendered{key, std::move(pcm)});
    return cache.back().pcm;
}

void SynthBuffer::Mix(const std::vector<float>& pcm, std::int64_t at) {
    const auto size = static_cast<std::int64_t>(samples.size());
    if (size == 0) return;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        std::int64_t pos = at + static_cast<std::int64_t>(i);
        if (loop) {
            pos %= size;
            if (pos < 0) pos += size;
        } else if (pos < 0) {
            continue;
        } else if (pos >= size) {
            break;
        }
        samples[static_cast<std::size_t>(pos)] += pcm[i];
    }
}

void SynthBuffer::Add(const Tone& tone) {
    if (!(tone.freq > 0.0f) || !(tone.seconds > 0.0f)) return;
    Mix(Render(tone), std::llround(static_cast<double>(tone.start) * rate));
}

void SynthBuffer::AddDrone(Wave wave, float freq, float gain, int swellCycles, float swell) {
    const std::size_t n = samples.size();
    if (n == 0) return;
    const double loopSeconds = static_cast<double>(n) / rate;
    const double cycles = std::max(1.0, std::round(freq * loopSeconds));
    const Table& table = TableFor(wave);
    const Table& sine = TableFor(Wave::Sine);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);  // 0..1 over the loop
        double phase = t * cycles;
        phase = (phase - std::floor(phase)) * kTableSize;
        const auto index = static_cast<std::size_t>(phase);
        const float frac = static_cast<float>(phase - static_cast<double>(index));
        const float v = table[index] + frac * (table[index + 1] - table[index]);
        double swellPhase = t * swellCycles;
        swellPhase = (swellPhase - std::floor(swellPhase)) * kTableSize;
        const float level = gain * (1.0f + swell * sine[static_cast<std::size_t>(swellPhase)]);
        samples[i] += v * level;
    }
}

void SynthBuffer::Normalise(float peak) {
    float largest = 0.0f;
    for (float s : samples) largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0f) return;
    const float scale = peak / largest;
    for (float& s : samples) s *= scale;
}

AudioClip SynthBuffer::TakeClip(std::string name) {
    cache.clear();
    return AudioClip(std::move(name), rate, std::move(samples));
}
