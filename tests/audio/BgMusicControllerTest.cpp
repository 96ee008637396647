/*
 * Checks when the BgMusicController starts the looping source on its own object: after a delay
 * counted in game time from being enabled, and only if music is still on by then. The tests drive
 * time with Run() and read the source and the music trace lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioTestScene.h"
#include "audio/BgMusicController.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/TraceEvents.h"

using audiotest::AudioScene;

TEST(BgMusicController, StartsItsOwnSourceThreeTenthsOfAGameSecondAfterEnabling) {
    AudioScene s;
    s.Build();
    EXPECT_EQ(BgMusicController::instance, s.controller);
    EXPECT_EQ(s.controller->audioSource, s.controllerSource);
    // 15 frames of 1/60 s make 0.25 s, just short of the 0.3 s delay; the 6 frames after them
    // reach 0.35 s.
    s.Run(0.25);
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    s.Run(0.1);
    EXPECT_TRUE(s.controllerSource->IsPlaying());
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              std::vector<std::string>{"music source=controller action=play clip=Ambience"});
}

TEST(BgMusicController, TheDelayedStartWaitsWhileTheGameIsPaused) {
    AudioScene s;
    s.Build();
    // At time scale 0 the frames go on but game time stands still, so 2 s of them use up none of
    // the delay.
    Time::SetTimeScale(0.0f);
    s.Run(2.0);
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    Time::SetTimeScale(1.0f);
    s.Run(0.35);
    EXPECT_TRUE(s.controllerSource->IsPlaying());
}

TEST(BgMusicController, TheDelayedStartFindsMusicSwitchedOffInTheMeantime) {
    AudioScene s;
    s.Build();
    // The start is still pending at 0.1 s. The toggle comes before it, and the last music line
    // must stay a stop.
    s.Run(0.1);
    s.audio->ToggleMusic();
    s.Run(0.5);
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic).back(), "music source=controller action=stop clip=Ambience");
}

TEST(BgMusicController, StoredMusicOffKeepsItSilentFromTheStart) {
    AudioScene s;
    s.store.SetInt(StoredKeys::kIsMusicEnabled, 1);
    s.Build();
    s.Run(1.0);
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    EXPECT_FALSE(s.bgSource->IsPlaying());
}

TEST(BgMusicController, ReEnablingStartsTheLoopAgainAndHiddenItNoLongerListens) {
    AudioScene s;
    s.Build();
    s.Run(0.4);
    s.controller->gameObject->SetActive(false);  // the source on the same object stops with it
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    s.audio->ToggleMusic();
    s.audio->ToggleMusic();  // no handler of the hidden controller runs
    EXPECT_FALSE(s.controllerSource->IsPlaying());
    s.controller->gameObject->SetActive(true);
    // Showing the object counts the delay afresh, so the source needs another 0.3 s before it
    // plays.
    s.Run(0.35);
    EXPECT_TRUE(s.controllerSource->IsPlaying());
}
