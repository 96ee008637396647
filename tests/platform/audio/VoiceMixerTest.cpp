#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceMixer.h"

namespace {
constexpr int kRate = 44100;

/// A square wave at `level` of full scale, `seconds` long.
AudioClip Square(const std::string& name, float level, double seconds = 1.0) {
    std::vector<float> pcm(static_cast<std::size_t>(kRate * seconds));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 50 % 2 == 0) ? level : -level;
    return AudioClip(name, kRate, std::move(pcm));
}

int Peak(const std::vector<std::int16_t>& out) {
    int peak = 0;
    for (std::int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}
}  // namespace

// A pile of loud effects gets quieter instead of clipping; without the limiter the same pile
// clips. A single quiet effect passes untouched.
TEST(VoiceMixer, TheLimiterKeepsAPileOfEffectsBelowFullScale) {
    std::vector<AudioClip> clips;
    for (int i = 0; i < 12; ++i) clips.push_back(Square("fx" + std::to_string(i), 0.5f));
    for (bool limit : {true, false}) {
        VoiceMixer mixer(kRate, {.maxVoicesPerClip = 4, .limit = limit});
        for (const AudioClip& c : clips) mixer.Start(1, false, *mixer.Prepare(c), false, 1.0f);
        std::vector<std::int16_t> out(2 * 4096);
        mixer.Mix(out.data(), 4096);
        if (limit) {
            EXPECT_LE(Peak(out), static_cast<int>(std::lround(VoiceMixer::Options{}.ceiling * 32767.0f)));
            EXPECT_GT(Peak(out), 20000) << "limited, not silenced";
        } else {
            EXPECT_EQ(Peak(out), 32767) << "the same pile clips without the limiter";
        }
    }

    const AudioClip quiet = Square("quiet", 0.25f);
    VoiceMixer mixer(kRate);
    mixer.Start(1, false, *mixer.Prepare(quiet), false, 1.0f);
    std::vector<std::int16_t> out(2 * 1000);
    mixer.Mix(out.data(), 1000);
    for (std::size_t i = 0; i < 1000; ++i) {
        const int expected = static_cast<int>(std::lround(quiet.samples[i] * 32767.0f));
        ASSERT_NEAR(out[2 * i], expected, 1) << "frame " << i;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    }
}

// A clip started while the cap's worth of it sounds takes over from the oldest, which fades
// out instead of stopping dead; other clips and the own sound are untouched.
TEST(VoiceMixer, OneClipSoundsAtMostTheCapAndTheOldestMakesWay) {
    const AudioClip hit = Square("hit", 0.1f), music = Square("music", 0.1f, 5.0),
                    other = Square("other", 0.1f);
    VoiceMixer mixer(kRate, {.maxVoicesPerClip = 3});
    mixer.Start(7, true, *mixer.Prepare(music), true, 1.0f);
    mixer.Start(1, false, *mixer.Prepare(other), false, 1.0f);
    for (int i = 0; i < 10; ++i) mixer.Start(1, false, *mixer.Prepare(hit), false, 1.0f);
    EXPECT_EQ(mixer.Playing(), 2 + 3);
    EXPECT_EQ(mixer.MostVoicesOfOneClip(), 3);

    // The fades end within a few milliseconds; the one-shots end with their clip.
    std::vector<std::int16_t> out(2 * kRate);
    mixer.Mix(out.data(), 512);
    EXPECT_EQ(mixer.Playing(), 5);
    mixer.Mix(out.data(), kRate);
    EXPECT_EQ(mixer.Playing(), 1) << "only the looping own sound is left";
    mixer.Stop(7, true);
    mixer.Mix(out.data(), 512);
    EXPECT_EQ(mixer.Playing(), 0);
    EXPECT_EQ(Peak(std::vector<std::int16_t>(out.begin() + 2 * 300, out.begin() + 2 * 512)), 0)
        << "faded to silence";
}
