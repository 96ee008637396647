// The sound of a seeded 10-minute autopilot game, rendered off-line through the game's own
// mixer (`VoiceMixer`, as the device backend runs it: pan and pitch, folding of starts of one
// clip, voice cap per clip, limiter) at 44.1 kHz: every request the game's sources make is
// applied at its moment of the game's clock, and the frames in between are mixed. Prints
//   clips=… clipped_pct=… limited_pct=… stereo=yes|no folded=… peak_dbfs=… max_same_clip_voices=…
//   clipped_pct_unlimited=… peak_dbfs_unlimited=… max_same_clip_voices_uncapped=… level=…
// clips: clips started; clipped_pct: per cent of output samples at full scale (where a plain
// sum would have clipped); limited_pct: per cent of output frames the limiter turned down;
// stereo: whether the two sides differ anywhere; folded: starts folded into one of the same clip
// just before; the *_unlimited and *_uncapped figures are the same game mixed with none of the
// limiter, the folding and the cap.
//   bench_mix [SEED] [MINUTES]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "GameRig.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceMixer.h"

namespace {
constexpr int kRate = 44100;

/// One mixer fed with the game's requests, and what its output came to.
class Rendered {
public:
    explicit Rendered(VoiceMixer::Options options) : mixer(kRate, options) {}

    /// Mixes up to `seconds` of the game's clock.
    void RenderTo(double seconds) {
        const auto until = static_cast<long long>(std::llround(seconds * kRate));
        std::int16_t block[2 * 4096];
        while (frames < until) {
            const auto n = static_cast<std::size_t>(std::min<long long>(4096, until - frames));
            mixer.Mix(block, n);
            for (std::size_t i = 0; i < 2 * n; ++i) {
                const int s = std::abs(static_cast<int>(block[i]));
                peak = std::max(peak, s);
                clipped += s >= 32767 ? 1 : 0;
                if (i % 2 == 1 && block[i] != block[i - 1]) stereo = true;
            }
            frames += static_cast<long long>(n);
        }
    }
    void Apply(const AudioRequest& r, const AudioClip* clip) {
        RenderTo(r.realTime);
        const VoiceMixer::Pcm* pcm = clip != nullptr ? mixer.Prepare(*clip) : nullptr;
        switch (r.kind) {
            case AudioRequestKind::Play:
                mixer.Stop(r.source, true);
                if (pcm != nullptr) mixer.Start(r.source, true, *pcm, r.loop, r.volume);
                break;
            case AudioRequestKind::PlayOneShot:
                if (pcm != nullptr) mixer.Start(r.source, false, *pcm, false, r.volume, r.placement);
                break;
            case AudioRequestKind::Stop:
                mixer.Stop(r.source, false);
                break;
        }
    }
    double ClippedPct() const {
        return frames > 0 ? 100.0 * static_cast<double>(clipped) / (2.0 * static_cast<double>(frames)) : 0.0;
    }
    double PeakDbfs() const {
        return peak > 0 ? 20.0 * std::log10(static_cast<double>(peak) / 32768.0) : -120.0;
    }
    int MostOfOneClip() const { return mixer.MostVoicesOfOneClip(); }
    double LimitedPct() const {
        return frames > 0 ? 100.0 * static_cast<double>(mixer.LimitedFrames()) / static_cast<double>(frames)
                          : 0.0;
    }
    bool Stereo() const { return stereo; }
    long long Folded() const { return mixer.Folded(); }

private:
    VoiceMixer mixer;
    long long frames = 0;
    long long clipped = 0;
    int peak = 0;
    bool stereo = false;
};

/// The audio backend of the benchmark's game: hands every request to both mixers.
class OfflineMix final : public AudioBackend {
public:
    void Play(const AudioRequest& r, const AudioClip* clip) override {
        if (clip != nullptr) ++clips;
        Both(r, clip);
    }
    void PlayOneShot(const AudioRequest& r, const AudioClip& clip) override {
        ++clips;
        Both(r, &clip);
    }
    void Stop(const AudioRequest& r) override { Both(r, nullptr); }
    void RemoveSource(int source) override {
        AudioRequest r;
        r.kind = AudioRequestKind::Stop;
        r.source = source;
        r.realTime = lastTime;
        Both(r, nullptr);
    }
    void Finish(double seconds) {
        game.RenderTo(seconds);
        plain.RenderTo(seconds);
    }

    long long clips = 0;
    Rendered game{VoiceMixer::Options{}};
    Rendered plain{VoiceMixer::Options{.maxVoicesPerClip = 0, .limit = false, .foldSeconds = 0.0f}};

private:
    void Both(const AudioRequest& r, const AudioClip* clip) {
        lastTime = std::max(lastTime, r.realTime);
        AudioRequest at = r;
        at.realTime = lastTime;  // never back in time
        game.Apply(at, clip);
        plain.Apply(at, clip);
    }
    double lastTime = 0.0;
};
}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const double minutes = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 10.0;
    auto backend = std::make_unique<OfflineMix>();
    OfflineMix& mix = *backend;
    bench::GameRig rig({.width = 540,
                        .height = 960,
                        .seed = seed,
                        .audio = std::make_unique<AudioSystem>(std::move(backend), false)});
    const long frames = std::lround(minutes * 60.0 / bench::GameRig::kFrame);
    for (long i = 0; i < frames; ++i) rig.Frame();
    mix.Finish(rig.GetEngine().GetClock().RealTime());
    std::printf(
        "clips=%lld clipped_pct=%.4f limited_pct=%.3f stereo=%s folded=%lld peak_dbfs=%.2f "
        "max_same_clip_voices=%d clipped_pct_unlimited=%.4f peak_dbfs_unlimited=%.2f "
        "max_same_clip_voices_uncapped=%d level=%d\n",
        mix.clips, mix.game.ClippedPct(), mix.game.LimitedPct(), mix.game.Stereo() ? "yes" : "no",
        mix.game.Folded(), mix.game.PeakDbfs(), mix.game.MostOfOneClip(), mix.plain.ClippedPct(),
        mix.plain.PeakDbfs(), mix.plain.MostOfOneClip(), bench::GameRig::Level());
    return 0;
}
