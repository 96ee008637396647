#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../ScopedVariable.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerAudio.h"

namespace {

AudioClip Tone(std::string name, int rate, double seconds) {
    std::vector<float> pcm(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 20 % 2 == 0) ? 0.3f : -0.3f;
    return AudioClip(std::move(name), rate, std::move(pcm));
}
}  // namespace

TEST(MixerAudio, PlaysOneShotsOverTheOwnSoundAndStopsOnlyItsOwnSource) {
    const ScopedVariable dummy("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = MixerAudio::Open(&error);
    ASSERT_NE(mixer, nullptr) << error;
    AudioClip track = Tone("track", 22050, 5.0);  // converted to whatever rate the device runs at
    AudioClip blip = Tone("blip", 44100, 5.0);
    AudioRequest first;
    first.source = 1;
    AudioRequest second;
    second.source = 2;

    mixer->Play(first, &track);
    mixer->Play(first, &track);  // replaces the own sound, not added to it
    EXPECT_EQ(mixer->PlayingChannels(), 1);
    mixer->PlayOneShot(first, blip);
    mixer->PlayOneShot(first, blip);  // folded into the one just started
    mixer->PlayOneShot(second, blip);
    EXPECT_EQ(mixer->PlayingChannels(), 3);
    mixer->Play(first, nullptr);  // own sound off, one-shots on
    EXPECT_EQ(mixer->PlayingChannels(), 2);
    mixer->Stop(first);
    EXPECT_EQ(mixer->PlayingChannels(), 1);
    mixer->RemoveSource(2);
    EXPECT_EQ(mixer->PlayingChannels(), 0);
}

// Overlapping effects all sound, but one clip started many times at once sounds once: the
// starts are folded into the first.
TEST(MixerAudio, ManyOverlappingEffectsSoundButOneClipStartedAtOnceSoundsOnce) {
    const ScopedVariable dummy("SDL_AUDIODRIVER", "dummy");
    auto mixer = MixerAudio::Open(nullptr);
    ASSERT_NE(mixer, nullptr);
    AudioRequest r;
    r.source = 1;
    // Every clip is made before any plays (on a slow build, ThreadSanitizer, making them took
    // longer than the first ones sound), and converted to the device's rate on its first start;
    // a start that has been stopped again leaves it converted, so that the starts below follow
    // each other at once.
    AudioClip blip = Tone("blip", 22050, 5.0);
    std::vector<AudioClip> clips;
    for (int i = 0; i < 20; ++i) clips.push_back(Tone("blip" + std::to_string(i), 22050, 5.0));
    mixer->PlayOneShot(r, blip);
    for (const AudioClip& c : clips) mixer->PlayOneShot(r, c);
    mixer->Stop(r);

    for (int i = 0; i < 40; ++i) mixer->PlayOneShot(r, blip);
    EXPECT_EQ(mixer->PlayingChannels(), 1);
    mixer->Stop(r);
    for (int round = 0; round < 2; ++round) {
        for (const AudioClip& c : clips) mixer->PlayOneShot(r, c);
    }
    EXPECT_EQ(mixer->PlayingChannels(), 20);
}

// The mix reaches the device: SDL's disk driver writes what the device plays to a file, as
// fast as it is mixed. A tone at the device's rate comes out sample for sample on both sides.
TEST(MixerAudio, TheGamesMixIsWhatTheDevicePlays) {
    const ScopedVariable disk("SDL_AUDIODRIVER", "disk");
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("corvella-disk-audio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::string error;
    auto mixer = MixerAudio::Open(&error);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_NE(mixer, nullptr) << error;
    AudioClip tone = Tone("tone", 44100, 0.05);
    AudioRequest r;
    r.source = 1;
    mixer->PlayOneShot(r, tone);
    // The device's thread mixes without pause; the tone is over once it has been played.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer->PlayingChannels() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(mixer->PlayingChannels(), 0);
    mixer.reset();  // closes the device and its file

    std::ifstream file(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::filesystem::remove(out);
    std::vector<std::int16_t> played(bytes.size() / sizeof(std::int16_t));
    std::memcpy(played.data(), bytes.data(), played.size() * sizeof(std::int16_t));
    // 16-bit stereo frames: silence, the tone on both sides, silence.
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
        EXPECT_EQ(played[i], played[i + 1]) << "frame " << i / 2;
        if (played[i] != 0 || !left.empty()) left.push_back(played[i]);
    }
    while (!left.empty() && left.back() == 0) left.pop_back();
    const std::vector<float>& pcm = tone.samples;
    ASSERT_EQ(left.size(), pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        ASSERT_NEAR(left[i], pcm[i] * 32767.0f, 1.0f) << "sample " << i;
}

TEST(MixerAudio, WithNoDeviceTheGameRunsSilentAndSaysSoInOneLine) {
    const ScopedVariable none("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    auto audio = CreateAudio(false);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->Silent());
    EXPECT_NE(audio->Recorder(), nullptr);
    EXPECT_NE(said.find("no audio device"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(MixerAudio, HeadlessNeverOpensADeviceNorSaysAnything) {
    const ScopedVariable none("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    auto audio = CreateAudio(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(audio->Silent());
}

TEST(MixerAudio, ResamplesByStraightLinesKeepingTheLengthAndClippingOutOfRangeSamples) {
    // Doubling the rate puts a midpoint between neighbours; the last sample is held.
    const std::vector<std::int16_t> doubled = ResampleToPcm16({0.0f, 1.0f, -1.0f}, 22050, 44100);
    EXPECT_EQ(doubled, (std::vector<std::int16_t>{0, 16384, 32767, 0, -32767, -32767}));

    // A long clip keeps its length in seconds at the new rate, with no drift: a ramp stays a
    // ramp to its last sample.
    std::vector<float> ramp(22050 * 30);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / static_cast<float>(ramp.size());
    const std::vector<std::int16_t> up = ResampleToPcm16(ramp, 22050, 48000);
    EXPECT_EQ(up.size(), 48000u * 30u);
    EXPECT_NEAR(up.back(), 32767, 2);
    EXPECT_NEAR(up[up.size() / 2], 16384, 2);

    // Same rate: values only; beyond full scale is clipped and NaN is silence.
    EXPECT_EQ(ResampleToPcm16({2.0f, -3.0f, std::nanf("")}, 44100, 44100),
              (std::vector<std::int16_t>{32767, -32767, 0}));
    EXPECT_TRUE(ResampleToPcm16({}, 22050, 44100).empty());
}
