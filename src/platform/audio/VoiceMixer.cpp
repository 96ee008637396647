/*
 * Plays converted clips through a fixed set of voice slots and sums them into limited 16-bit
 * stereo. Prepare turns a clip into a Pcm that the table owns, Start puts a pointer to it into a
 * slot, and Mix moves the voices on block by block through Sum. Stopping a voice or pushing out
 * the oldest of a clip only sets a fade countdown, and Sum frees the slot when it runs out.
 */
#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerAudio.h"

namespace {
constexpr std::size_t kBlockFrames = 512;
constexpr float kFromPcm16 = 1.0f / 32768.0f;
}  // namespace

VoiceMixer::VoiceMixer(int sampleRate) : VoiceMixer(sampleRate, Options{}) {}

// The release step is 1 - exp(-1 / frames): 0.15 s at 44100 is 6615 frames, so about 0.00015 per
// frame. `rate` must stay declared before `release`, which reads it.
VoiceMixer::VoiceMixer(int sampleRate, Options o)
    : rate(std::max(sampleRate, 1)),
      options(o),
      release(1.0f - std::exp(-1.0f / (std::max(o.releaseSeconds, 1e-3f) * static_cast<float>(rate)))) {}

const VoiceMixer::Pcm* VoiceMixer::Find(const AudioClip& clip) const {
    auto it = converted.find(&clip);
    // The address alone is not enough, as a new clip can live where an old one did; the id tells
    // them apart.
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
    // Overwriting an old entry destroys samples that voices may still point to, so a changed clip
    // has to go through Forget first.
    converted[&clip] = std::move(pcm);
    return made;
}

std::unique_ptr<VoiceMixer::Pcm> VoiceMixer::Forget(const AudioClip* clip) {
    auto it = converted.find(clip);
    if (it == converted.end()) return nullptr;
    for (Voice& v : voices) {
        // Cut without a fade, since the samples leave the table here.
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

void VoiceMixer::Start(int source, bool own, const Pcm& pcm, bool loop, float volume) {
    Voice* oldest = nullptr;
    int same = VoicesOf(pcm.clipId, &oldest);
    // With a cap of 4 and 4 sounding, a fifth start leaves 3 plus the new one. Voices already
    // fading are not in the count.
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
        for (Voice& v : voices) {
            if (slot == nullptr || rank(v) < rank(*slot) ||
                (rank(v) == rank(*slot) && v.serial < slot->serial))
                slot = &v;
        }
        // The voice taken over was itself counted in `same`, unless it was fading.
        if (slot->fade == 0 && slot->pcm != nullptr && slot->pcm->clipId == pcm.clipId) --same;
    }
    *slot = Voice{&pcm, 0, std::clamp(volume, 0.0f, 1.0f), loop, own, source, nextSerial++, 0};
    if (!(volume > 0.0f)) slot->volume = 0.0f;  // NaN too
    mostOfOneClip = std::max(mostOfOneClip, same + 1);
}

void VoiceMixer::Stop(int source, bool ownOnly) {
    for (Voice& v : voices) {
        if (v.pcm == nullptr || v.source != source || (ownOnly && !v.own)) continue;
        // A fade already under way is not restarted.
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
        const std::int16_t* data = v.pcm->samples.data();
        const std::size_t length = v.pcm->samples.size();
        for (std::size_t i = 0; i < frames; ++i) {
            float level = v.volume * kFromPcm16;
            if (v.fade > 0) {
                level *= static_cast<float>(v.fade) / static_cast<float>(kFadeFrames);
                // The level falls by 1/256 a frame; when the count reaches zero the voice is freed
                // before another sample is added.
                if (--v.fade == 0) {
                    v = Voice{};
                    break;
                }
            }
            // The position is in range because Prepare keeps no empty Pcm and the end of the
            // samples is handled right after each step.
            const float s = static_cast<float>(data[v.position]) * level;
            out[2 * i] += s;
            out[2 * i + 1] += s;
            if (++v.position >= length) {
                if (!v.loop) {
                    v = Voice{};
                    break;
                }
                v.position = 0;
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
                // A peak of 1.78 against a ceiling of 0.89 needs a gain of 0.5, which applies at
                // once; later the gain closes the fraction `release` of its distance to 1 each
                // frame. Both channels share it, so the stereo balance holds.
                const float needed = peak > options.ceiling ? options.ceiling / peak : 1.0f;
                gain = std::min(needed, gain + (1.0f - gain) * release);
                l *= gain;
                r *= gain;
            }
            out[2 * (done + i)] =
                static_cast<std::int16_t>(std::lround(std::clamp(l, -1.0f, 1.0f) * 32767.0f));
            out[2 * (done + i) + 1] =
                static_cast<std::int16_t>(std::lround(std::clamp(r, -1.0f, 1.0f) * 32767.0f));
        }
        done += n;
    }
}
