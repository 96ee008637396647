// Times the synthesis of every clip the game plays at start-up, and the opening of the audio
// device (or finding that there is none). Prints one key=value line per figure.
#include "content/Clips.h"

#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "platform/audio/AudioSystem.h"

int main() {
    constexpr int kRuns = 15;

    // The first build includes what is set up once per process (wave tables).
    double t0 = bench::NowUs();
    const Clips::Library first = Clips::Build();
    const double firstMs = (bench::NowUs() - t0) / 1000.0;

    std::vector<double> runs;
    std::size_t samples = 0;
    std::size_t clips = 0;
    for (int i = 0; i < kRuns; ++i) {
        t0 = bench::NowUs();
        const Clips::Library library = Clips::Build();
        runs.push_back((bench::NowUs() - t0) / 1000.0);
        clips = library.effects.size() + library.tracks.size() + 1;
        samples = library.controllerTrack.samples.size();
        for (const AudioClip& c : library.effects) samples += c.samples.size();
        for (const AudioClip& c : library.tracks) samples += c.samples.size();
    }
    std::printf("clips=%zu synth_ms=%.2f synth_first_ms=%.2f synth_max_ms=%.2f samples=%zu rate=%d\n", clips,
                bench::Median(runs), firstMs, bench::Percentile(runs, 100.0), samples, Clips::kSampleRate);

    t0 = bench::NowUs();
    auto audio = CreateAudio(false);
    const double openMs = (bench::NowUs() - t0) / 1000.0;
    std::printf("audio_open_ms=%.2f silent=%d\n", openMs, audio->Silent() ? 1 : 0);
    (void)first;
    return 0;
}
