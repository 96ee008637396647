#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

class AudioClip;

/// Engine-internal: the game's own mixer. Mixes the voices (clips started by sources) into
/// 16-bit stereo frames at one sample rate, with
///  - each voice placed between the speakers (its pan) and, where asked, its pitch varied a
///    little, so that a hundred hits do not sound as one buzzing clip;
///  - one start of a clip per `foldSeconds`: a source's one-shot of a clip it started less than
///    that ago is folded into the playing one, which gets louder (their powers add) but not
///    doubled;
///  - a cap on the voices of one clip: a clip started while `maxVoicesPerClip` of it still
///    sound takes over from the oldest of them, which fades out in a few milliseconds;
///  - a limiter on the sum: the gain drops at once to what keeps the loudest sample of a
///    frame at `ceiling` and comes back over `releaseSeconds`, so a pile of effects gets
///    quieter instead of clipping (crackling).
/// It holds no lock and never allocates while mixing or starting and stopping voices; the
/// device backend calls it under its own lock, an off-line renderer calls it directly.
class VoiceMixer {
public:
    struct Options {
        int maxVoicesPerClip = 4;
        bool limit = true;
        float ceiling = 0.89f;  ///< about -1 dBFS
        float releaseSeconds = 0.15f;
        /// A one-shot of a clip that started less than this ago is folded into it; 0: never.
        float foldSeconds = 0.030f;
        /// How far a varied start's pitch strays at most, as a share (0.06: 6 % either way).
        float pitchSpread = 0.06f;
    };
    /// Where a start sounds (the middle plays both sides at the volume).
    using Placement = SoundPlacement;
    /// A clip's samples at the mixer's rate, mono, made once per clip.
    struct Pcm {
        std::uint64_t clipId = 0;
        std::vector<std::int16_t> samples;
    };
    static constexpr int kMaxVoices = 64;

    explicit VoiceMixer(int sampleRate);
    VoiceMixer(int sampleRate, Options options);

    int SampleRate() const { return rate; }

    /// The clip at the mixer's rate, converted on first use and kept. Call outside the mixing
    /// lock: converting a music track takes milliseconds. Null for a clip without samples.
    const Pcm* Prepare(const AudioClip& clip);
    /// Forgets what a clip that has changed or gone was converted to; its voices stop first.
    /// Returns the conversion it dropped, to be destroyed outside the lock.
    std::unique_ptr<Pcm> Forget(const AudioClip* clip);
    /// The conversion kept for this clip, if it is current (main thread).
    const Pcm* Find(const AudioClip& clip) const;

    /// Starts `pcm` on `source` (its own sound when `own`, else a one-shot) at `volume` 0..1,
    /// placed as `where` says.
    void Start(int source, bool own, const Pcm& pcm, bool loop, float volume, Placement where = {});
    /// Stops the source's voices, only its own sound when `ownOnly`.
    void Stop(int source, bool ownOnly);
    /// Voices sounding now (not counting those fading out).
    int Playing() const;
    /// The most voices of one clip that have sounded together so far.
    int MostVoicesOfOneClip() const { return mostOfOneClip; }
    /// One-shots folded into a start of their clip just before, so far.
    long long Folded() const { return folded; }
    /// Frames mixed so far, and those of them the limiter turned down.
    long long FramesMixed() const { return static_cast<long long>(clock); }
    long long LimitedFrames() const { return limited; }

    /// Mixes the next `frames` stereo frames into `out` (interleaved left, right).
    void Mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        const Pcm* pcm = nullptr;        // null: free
        std::uint64_t position = 0;      // in the clip's samples, 32.32 fixed point
        std::uint64_t step = kUnitStep;  // per frame: 1.0 at the written pitch
        float volume = 1.0f;
        float pan = 0.0f;
        bool loop = false;
        bool own = false;
        int source = 0;
        std::uint64_t serial = 0;   // start order: lower is older
        std::uint64_t started = 0;  // the mixer's frame when it started
        int fade = 0;               // frames left of a fade-out; 0: not fading
    };
    static constexpr int kFadeFrames = 256;
    static constexpr std::uint64_t kUnitStep = std::uint64_t{1} << 32;

    void Sum(float* out, std::size_t frames);
    int VoicesOf(std::uint64_t clipId, Voice** oldest);
    /// The source's one-shot of this clip that started within the fold's span, if any.
    Voice* FoldsInto(int source, std::uint64_t clipId);
    /// A pitch step varied by up to the spread, from the mixer's own generator (the game's
    /// seeded draws are not touched).
    std::uint64_t VariedStep();

    int rate;
    Options options;
    std::array<Voice, kMaxVoices> voices{};
    std::uint64_t nextSerial = 1;
    int mostOfOneClip = 0;
    float gain = 1.0f;
    float release;            // per-frame step of the gain's return towards 1
    std::uint64_t clock = 0;  // frames mixed
    std::uint64_t foldFrames;
    long long folded = 0;
    long long limited = 0;
    std::uint32_t pitchState = 0x9E3779B9u;
    std::unordered_map<const AudioClip*, std::unique_ptr<Pcm>> converted;
};
