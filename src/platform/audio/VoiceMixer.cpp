/*
 * Mixes a fixed set of voices into 16-bit stereo. Prepare converts a clip once to the mixer's
 * rate, Start puts it on a voice, and Mix sums the voices block by block, runs the limiter and
 * advances the clock that Start stamps voices with. A voice with no pcm is free; one with a fade
 * count is on its way out and no longer counts as playing. The mixer takes no lock itself:
 * MixerAudio holds its own around Start, Stop, Forget and Mix, as Mix runs on the device's thread.
 */
#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerAudio.h"

namespace {
constexpr std::size_t kBlockFrames = 512;
constexpr float kFromPcm16 = 1.0f / 32768.0f;
constexpr float kFromFraction = 1.0f / 4294967296.0f;
/// Below this gain the limiter counts as turning the mix down (about 0.01 dB).
constexpr float kLimiting = 0.999f;

float Finite(float v, float otherwise) {
    return v == v ? v : otherwise;  // NaN
}
}  // namespace

VoiceMixer::VoiceMixer(int sampleRate) : VoiceMixer(sampleRate, Options{}) {}

// The limiter's release is the share of the gap to full gain closed per frame, so after
// releaseSeconds about 37% of the gap is left. foldSeconds becomes frames: 0.02 s at 44100 Hz is
// 882. Both read the rate member, which therefore has to be declared before them.
VoiceMixer::VoiceMixer(int sampleRate, Options o)
    : rate(std::max(sampleRate, 1)),
      options(o),
      release(1.0f - std::exp(-1.0f / (std::max(o.releaseSeconds, 1e-3f) * static_cast<float>(rate)))),
      foldFrames(
          static_cast<std::uint64_t>(std::lround(std::max(o.foldSeconds, 0.0f) * static_cast<float>(rate)))) {
}

// The table is keyed by address, and a new clip can occupy an old one's address; comparing ids
// keeps it from getting the old samples.
const VoiceMixer::Pcm* VoiceMixer::Find(const AudioClip& clip) const {
    auto it = converted.find(&clip);
    return it != converted.end() && it->second->clipId == clip.Id() ? it->second.get() : nullptr;
}

const VoiceMixer::Pcm* VoiceMixer::Prepare(const AudioClip& clip) {
    if (const Pcm* known = Find(clip)) return known;
    if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
    auto pcm = std::make_unique<Pcm>();
    pcm->clipId = clip.Id();
    pcm->samples = ResampleToPcm16(clip.samples, clip.sampleRate, rate);
    if (pcm->samples.empty()) return nullptr;
    const Pcm* made = pcm.get();
    // Replacing an entry frees the old conversion, which voices may still be reading. A stale
    // entry must therefore go through Forget first, as MixerAudio::PcmFor does.
    converted[&clip] = std::move(pcm);
    return made;
}

// Cuts the voices on this conversion at once, without a fade, because its samples are about to go.
// Ownership passes to the caller, who can free the memory after releasing the lock.
std::unique_ptr<VoiceMixer::Pcm> VoiceMixer::Forget(const AudioClip* clip) {
    auto it = converted.find(clip);
    if (it == converted.end()) return nullptr;
    for (Voice& v : voices) {
        if (v.pcm == it->second.get()) v = Voice{};
    }
    std::unique_ptr<Pcm> gone = std::move(it->second);
    converted.erase(it);
    return gone;
}

int VoiceMixer::VoicesOf(std::uint64_t clipId, Voice** oldest) {
    int n = 0;
    *oldest = nullptr;
    for (Voice& v : voices) {
        if (v.pcm == nullptr || v.fade > 0 || v.pcm->clipId != clipId) continue;
        ++n;
        if (*oldest == nullptr || v.serial < (*oldest)->serial) *oldest = &v;
    }
    return n;
}

// Finds the newest one-shot of this source and clip that began less than foldFrames ago. The clock
// moves only as blocks are mixed, so starts between two blocks carry the same time.
VoiceMixer::Voice* VoiceMixer::FoldsInto(int source, std::uint64_t clipId) {
    Voice* newest = nullptr;
    for (Voice& v : voices) {
        if (v.pcm == nullptr || v.fade > 0 || v.own || v.source != source || v.pcm->clipId != clipId)
            continue;
        if (clock - v.started >= foldFrames) continue;
        if (newest == nullptr || v.serial > newest->serial) newest = &v;
    }
    return newest;
}

std::uint64_t VoiceMixer::VariedStep() {
    // xorshift32: a cheap generator of the mixer's own, the same sequence every run.
    pitchState ^= pitchState << 13;
    pitchState ^= pitchState >> 17;
    pitchState ^= pitchState << 5;
    const float u = static_cast<float>(pitchState) * kFromFraction;  // 0..1
    // With a spread of 0.05, u = 0.75 gives a factor of 1.025, so the clip plays 2.5% faster and
    // higher. The clamp keeps the factor within 0.5 to 1.5.
    const float factor = 1.0f + std::clamp(options.pitchSpread, 0.0f, 0.5f) * (2.0f * u - 1.0f);
    return static_cast<std::uint64_t>(
        std::llround(static_cast<double>(factor) * static_cast<double>(kUnitStep)));
}

void VoiceMixer::Start(int source, bool own, const Pcm& pcm, bool loop, float volume, Placement where) {
    volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
    const float pan = std::clamp(Finite(where.pan, 0.0f), -1.0f, 1.0f);
    if (!own && foldFrames > 0) {
        if (Voice* playing = FoldsInto(source, pcm.clipId)) {
            // Two starts this close are heard as one: the playing one takes the new one's power
            // (a louder hit, not one twice as loud) and moves towards where it came from.
            const float sum = playing->volume + volume;
            // Weighted by volume, so it must come before the volume is overwritten. A voice at 0.3
            // in the middle joined by one at 0.4 with pan 0.7 ends at pan 0.4 and volume 0.5.
            if (sum > 0.0f) playing->pan = (playing->pan * playing->volume + pan * volume) / sum;
            playing->volume = std::min(1.0f, std::sqrt(playing->volume * playing->volume + volume * volume));
            ++folded;
            return;
        }
    }
    Voice* oldest = nullptr;
    int same = VoicesOf(pcm.clipId, &oldest);
    if (options.maxVoicesPerClip > 0 && same >= options.maxVoicesPerClip && oldest != nullptr) {
        oldest->fade = kFadeFrames;  // the oldest of this clip makes way, without a click
        --same;
    }
    Voice* slot = nullptr;
    for (Voice& v : voices) {
        if (v.pcm == nullptr) {
            slot = &v;
            break;
        }
    }
    if (slot == nullptr) {
        // Every voice sounds: take a fading one, else the oldest one-shot, else the oldest.
        auto rank = [](const Voice& v) { return v.fade > 0 ? 0 : (v.own ? 2 : 1); };
        // The lowest rank wins, then the lowest serial. The voice taken is overwritten below and
        // stops without a fade.
        for (Voice& v : voices) {
            if (slot == nullptr || rank(v) < rank(*slot) ||
                (rank(v) == rank(*slot) && v.serial < slot->serial))
                slot = &v;
        }
        // The voice taken was counted in `same` if it was this clip's and not fading, so it is
        // taken off again.
        if (slot->fade == 0 && slot->pcm != nullptr && slot->pcm->clipId == pcm.clipId) --same;
    }
    const std::uint64_t step = where.varyPitch ? VariedStep() : kUnitStep;
    *slot = Voice{&pcm, 0, step, volume, pan, loop, own, source, nextSerial++, clock, 0};
    mostOfOneClip = std::max(mostOfOneClip, same + 1);
}

void VoiceMixer::Stop(int source, bool ownOnly) {
    for (Voice& v : voices) {
        if (v.pcm == nullptr || v.source != source || (ownOnly && !v.own)) continue;
        // A fade already under way is not restarted, which would make the voice louder again.
        if (v.fade == 0) v.fade = kFadeFrames;
        v.source = 0;  // no longer the source's: a new own sound does not meet it
    }
}

int VoiceMixer::Playing() const {
    int n = 0;
    for (const Voice& v : voices) n += v.pcm != nullptr && v.fade == 0 ? 1 : 0;
    return n;
}

void VoiceMixer::Sum(float* out, std::size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : voices) {
        if (v.pcm == nullptr) continue;
        // The position is 32.32 fixed point: the high half is the sample index, the low half the
        // fraction. The index is below the length whenever a sample is read.
        const std::int16_t* data = v.pcm->samples.data();
        const std::size_t length = v.pcm->samples.size();
        // The side away from the pan is turned down; the middle plays both sides in full.
        const float left = v.pan > 0.0f ? 1.0f - v.pan : 1.0f;
        const float right = v.pan < 0.0f ? 1.0f + v.pan : 1.0f;
        for (std::size_t i = 0; i < frames; ++i) {
            float level = v.volume * kFromPcm16;
            if (v.fade > 0) {
                level *= static_cast<float>(v.fade) / static_cast<float>(kFadeFrames);
                // On the last fade frame the voice is freed before it adds anything.
                if (--v.fade == 0) {
                    v = Voice{};
                    break;
                }
            }
            const auto at = static_cast<std::size_t>(v.position >> 32);
            float sample = static_cast<float>(data[at]);
            // A looping clip's last sample blends towards its first, while one that ends blends
            // with itself, so no read passes the data.
            if (v.step != kUnitStep) {
                // Another pitch: between two written samples, the straight line through them.
                const std::size_t next = at + 1 < length ? at + 1 : (v.loop ? 0 : at);
                const float frac = static_cast<float>(v.position & 0xFFFFFFFFu) * kFromFraction;
                sample += (static_cast<float>(data[next]) - sample) * frac;
            }
            const float s = sample * level;
            out[2 * i] += s * left;
            out[2 * i + 1] += s * right;
            v.position += v.step;
            if ((v.position >> 32) >= length) {
                if (!v.loop) {
                    v = Voice{};
                    break;
                }
                // Subtracting the length keeps the fraction: with 100 samples and a step of 1.5,
                // position 99 goes to 100.5 and wraps to 0.5, so the loop does not drift.
                v.position -= static_cast<std::uint64_t>(length) << 32;
            }
        }
    }
}

void VoiceMixer::Mix(std::int16_t* out, std::size_t frames) {
    float block[2 * kBlockFrames];
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kBlockFrames, frames - done);
        Sum(block, n);
        for (std::size_t i = 0; i < n; ++i) {
            float l = block[2 * i], r = block[2 * i + 1];
            if (options.limit) {
                const float peak = std::max(std::fabs(l), std::fabs(r));
                const float needed = peak > options.ceiling ? options.ceiling / peak : 1.0f;
                // Gain drops at once and recovers slowly. With a ceiling of 0.9, a peak of 1.8
                // sets it to 0.5; quieter frames then let it creep back towards 1, never above
                // what the current frame needs. Both sides share it, which preserves the pan.
                gain = std::min(needed, gain + (1.0f - gain) * release);
                l *= gain;
                r *= gain;
                limited += gain < kLimiting ? 1 : 0;
            }
            // With the limiter off, the sum of several voices can pass full scale; the clamp keeps
            // the conversion to 16 bits in range.
            out[2 * (done + i)] =
                static_cast<std::int16_t>(std::lround(std::clamp(l, -1.0f, 1.0f) * 32767.0f));
            out[2 * (done + i) + 1] =
                static_cast<std::int16_t>(std::lround(std::clamp(r, -1.0f, 1.0f) * 32767.0f));
        }
        done += n;
        clock += n;
    }
}
