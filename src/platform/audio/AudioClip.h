#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A named sound: mono PCM samples in [-1, 1] at a sample rate. The name is the key the game
/// asks for it by. Every clip carries a process-wide id so that backends can cache what they
/// derive from it (a mixer chunk) without confusing two clips that lived at one address.
class AudioClip {
public:
    AudioClip();
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    std::string name;
    /// Samples per second.
    int sampleRate = 22050;
    std::vector<float> samples;

    std::uint64_t Id() const { return id; }
    /// Length in seconds.
    double Length() const;
    /// The largest absolute sample value (1 is full scale).
    float Peak() const;

private:
    std::uint64_t id;
};
