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
    VoiceMixer mixer(kRate, {.maxVoicesPerClip = 3, .foldSeconds = 0.0f});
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

// Starts of one clip closer than the fold's span are heard as one, louder but not doubled; a
// start after the span is a voice of its own. Another clip is never folded in.
TEST(VoiceMixer, StartsOfOneClipWithinThirtyMillisecondsFoldIntoThePlayingOne) {
    const AudioClip hit = Square("hit", 0.2f), other = Square("other", 0.2f);
    VoiceMixer mixer(kRate);
    const VoiceMixer::Pcm& pcm = *mixer.Prepare(hit);
    mixer.Start(1, false, pcm, false, 0.5f);
    std::vector<std::int16_t> out(2 * 4096);
    mixer.Mix(out.data(), static_cast<std::size_t>(kRate * 0.010));  // 10 ms later
    mixer.Start(1, false, pcm, false, 0.5f);
    mixer.Start(1, false, *mixer.Prepare(other), false, 0.5f);
    EXPECT_EQ(mixer.Playing(), 2) << "the second hit folded, the other clip sounds";
    EXPECT_EQ(mixer.Folded(), 1);
    mixer.Stop(1, false);
    mixer.Mix(out.data(), 1024);

    // Alone, the hit at 0.5 peaks at a tenth of full scale; folded with a second one, at
    // 0.5 × √2 of it; a start 40 ms on doubles the sum where both overlap.
    VoiceMixer folding(kRate);
    const VoiceMixer::Pcm& again = *folding.Prepare(hit);
    folding.Start(1, false, again, false, 0.5f);
    folding.Start(1, false, again, false, 0.5f);
    folding.Mix(out.data(), 1000);
    EXPECT_NEAR(Peak(out), std::lround(0.2f * 0.5f * std::sqrt(2.0f) * 32767.0f), 2);
    folding.Mix(out.data(), static_cast<std::size_t>(kRate * 0.040));
    folding.Start(1, false, again, false, 0.5f);
    EXPECT_EQ(folding.Playing(), 2);
    EXPECT_EQ(folding.Folded(), 1);
}

// The pan turns the far side down and leaves the near one whole; a varied pitch plays the
// clip faster or slower than written, each start its own amount, while an unvaried start plays
// the written samples.
TEST(VoiceMixer, ThePanPlacesAStartAndAVariedPitchChangesHowLongItSounds) {
    const AudioClip hit = Square("hit", 0.25f, 0.1);
    struct Case {
        float pan;
        float left, right;  // the share of the sample each side plays
    };
    for (const Case c : {Case{0.0f, 1.0f, 1.0f}, Case{-1.0f, 1.0f, 0.0f}, Case{0.7f, 0.3f, 1.0f}}) {
        VoiceMixer mixer(kRate);
        mixer.Start(1, false, *mixer.Prepare(hit), false, 1.0f, {.pan = c.pan});
        std::vector<std::int16_t> out(2 * 200);
        mixer.Mix(out.data(), 200);
        const float s = hit.samples[10] * 32767.0f;
        EXPECT_NEAR(out[20], std::lround(s * c.left), 1) << "pan " << c.pan;
        EXPECT_NEAR(out[21], std::lround(s * c.right), 1) << "pan " << c.pan;
    }

    // How many frames each start sounds for: the written length, or about it within the spread.
    const auto framesSounding = [&](VoiceMixer& mixer) {
        std::vector<std::int16_t> out(2);
        int n = 0;
        while (mixer.Playing() > 0 && n < kRate) {
            mixer.Mix(out.data(), 1);
            ++n;
        }
        return n;
    };
    VoiceMixer plain(kRate);
    plain.Start(1, false, *plain.Prepare(hit), false, 1.0f);
    EXPECT_EQ(framesSounding(plain), static_cast<int>(hit.samples.size()));
    VoiceMixer varied(kRate, {.foldSeconds = 0.0f});
    std::vector<int> lengths;
    for (int i = 0; i < 6; ++i) {
        varied.Start(1, false, *varied.Prepare(hit), false, 1.0f, {.varyPitch = true});
        lengths.push_back(framesSounding(varied));
        const double written = static_cast<double>(hit.samples.size());
        EXPECT_NEAR(lengths.back(), written, written * (VoiceMixer::Options{}.pitchSpread + 0.01));
    }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_GT(lengths.back() - lengths.front(), 10) << "each start its own pitch";
}
