/*
 * Gives each constructed clip the next number of a shared counter, and derives length and peak
 * from its samples.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
std::uint64_t NextClipId() {
    static std::uint64_t next = 0;
    return ++next;
}
}  // namespace

AudioClip::AudioClip() : id(NextClipId()) {}

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> pcm)
    : name(std::move(clipName)), sampleRate(rate), samples(std::move(pcm)), id(NextClipId()) {}

double AudioClip::Length() const {
    // 11025 samples at 22050 a second last 0.5 s; a rate of 0 or less gives 0.
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}
