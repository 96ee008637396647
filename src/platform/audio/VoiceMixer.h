#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class AudioClip;

/// Engine-internal: the game's own mixer. Mixes the voices (clips started by sources) into
/// 16-bit stereo frames at one sample rate, with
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
    };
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

    /// Starts `pcm` on `source` (its own sound when `own`, else a one-shot) at `volume` 0..1.
    void Start(int source, bool own, const Pcm& pcm, bool loop, float volume);
    /// Stops the source's voices, only its own sound when `ownOnly`.
    void Stop(int source, bool ownOnly);
    /// Voices sounding now (not counting those fading out).
    int Playing() const;
    /// The most voices of one clip that have sounded together so far.
    int MostVoicesOfOneClip() const { return mostOfOneClip; }

    /// Mixes the next `frames` stereo frames into `out` (interleaved left, right).
    void Mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        const Pcm* pcm = nullptr;  // null: free
        std::size_t position = 0;
        float volume = 1.0f;
        bool loop = false;
        bool own = false;
        int source = 0;
        std::uint64_t serial = 0;  // start order: lower is older
        int fade = 0;              // frames left of a fade-out; 0: not fading
    };
    static constexpr int kFadeFrames = 256;

    void Sum(float* out, std::size_t frames);
    int VoicesOf(std::uint64_t clipId, Voice** oldest);

    int rate;
    Options options;
    std::array<Voice, kMaxVoices> voices{};
    std::uint64_t nextSerial = 1;
    int mostOfOneClip = 0;
    float gain = 1.0f;
    float release;  // per-frame step of the gain's return towards 1
    std::unordered_map<const AudioClip*, std::unique_ptr<Pcm>> converted;
};
