/*
 * Starts the game without a display and the audio system without a sound device, and checks the
 * message given and whether things go on. Missing devices are simulated through environment
 * variables, which a scope object sets and restores, so it has to outlive the run or engine it
 * affects. The display test runs the whole game and expects it to stop with status 1; the audio
 * test builds an engine in this process, plays a clip for a few frames and then reads the captured
 * stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "WholeGameRun.h"
#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace {
using wholegame::TempFolder;

/// Sets (or, with nullopt, removes) environment variables for one test and puts them back.
class ScopedEnv {
public:
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // returned. Name each variable once: a repeated name would save the first override and restore
    // that last.
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    // A copy would restore the same variables a second time.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST(NoDisplay, AWindowedRunStopsWithOneLineThatPointsToHeadless) {
    // The dummy audio driver keeps sound from being a second reason to fail.
    const ScopedEnv env{{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt},
                        {"SDL_AUDIODRIVER", "dummy"}};
    TempFolder scratch("nodisplay");
    RunOptions windowed;
    windowed.seed = 1;
    const wholegame::Run run = wholegame::RunGame(scratch.path, scratch.path / "data", "quit\n", windowed);
    EXPECT_EQ(run.status, 1);
    // Only our own lines count: the system's display libraries may add theirs.
    std::vector<std::string> ours;
    for (const std::string& line : run.errLines) {
        if (line.rfind("corvella: ", 0) == 0) ours.push_back(line);
    }
    ASSERT_EQ(ours.size(), 1u) << run.Err();
    EXPECT_NE(ours[0].find("no display"), std::string::npos) << ours[0];
    EXPECT_NE(ours[0].find("--headless"), std::string::npos) << ours[0];
}

struct AudioCase {
    const char* driver;
    /// Whether the game ends up without sound and says so.
    bool silent;
};

class NoAudioDevice : public testing::TestWithParam<AudioCase> {};

TEST_P(NoAudioDevice, AudioOpensSilentWithOneLineOrOnTheStandInDriverAndPlays) {
    const AudioCase c = GetParam();
    const ScopedEnv env{{"SDL_AUDIODRIVER", std::string(c.driver)}};
    testing::internal::CaptureStderr();
    {
        // The engine is destroyed at the end of this block, so lines printed during shutdown are
        // captured too.
        Engine engine;
        AudioSystem& audio = engine.AddSystem(CreateAudio(false));
        EXPECT_EQ(audio.Silent(), c.silent);
        const AudioClip clip("blip", 22050, std::vector<float>(1100, 0.25f));
        const int source = audio.AddSource();
        audio.PlayOneShot(source, clip, 1.0f);
        for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60);
        audio.RemoveSource(source);
    }
    const std::vector<std::string> err = wholegame::Lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> ours;
    for (const std::string& line : err) {
        if (line.rfind("corvella: ", 0) == 0) ours.push_back(line);
    }
    if (c.silent) {
        ASSERT_EQ(ours.size(), 1u);
        EXPECT_NE(ours[0].find("no audio device"), std::string::npos) << ours[0];
        EXPECT_NE(ours[0].find("SDL_AUDIODRIVER"), std::string::npos) << ours[0];
    } else {
        EXPECT_TRUE(ours.empty()) << ours.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoAudioDevice,
                         testing::Values(AudioCase{"corvella-no-such-driver", true},
                                         AudioCase{"dummy", false}),
                         [](const testing::TestParamInfo<AudioCase>& param) {
                             return std::string(param.param.silent ? "NoDevice" : "DummyDriver");
                         });
}  // namespace
