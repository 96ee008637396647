/*
 * Checks how the SoundManager finds clips by name, plays effects and background tracks, and
 * follows the music switch. A request passes the switch, the clip lookup and the source before it
 * reaches the audio system. The tests therefore look at two records: the headless recorder, which
 * holds what was really asked of a source, and the trace, which also shows refused effects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioTestScene.h"
#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/StoredKeys.h"
#include "platform/TraceEvents.h"

using audiotest::AudioScene;
using audiotest::TestClip;

namespace {
/// The recorded requests of one source as "kind clip" lines.
std::vector<std::string> RequestsOf(AudioScene& s, int source) {
    std::vector<std::string> out;
    for (const AudioRequest& r : s.Recorder().Requests()) {
        // The recorder keeps the requests of all sources in one list, so they are picked out by
        // the source's id.
        if (r.source != source) continue;
        // A request without a clip gives its kind alone, with no trailing space.
        out.push_back(ToString(r.kind) + (r.clip.empty() ? std::string() : " " + r.clip));
    }
    return out;
}

}  // namespace

TEST(SoundManager, FindsClipsByExactCaseSensitiveNameAndTheEarlierOfTwoWins) {
    AudioScene s;
    s.Build();
    AudioClip second = TestClip("tick", 0.3);
    AudioClip capital = TestClip("Tick", 0.2);
    // Two clips share the name "tick". Comparing addresses, not names, shows that the one earlier
    // in the list is returned.
    s.sound->sfxAudioclips = {&capital, &s.tick, &second};
    EXPECT_EQ(s.sound->GetSfxAudioClipByName("tick"), &s.tick);
    EXPECT_EQ(s.sound->GetSfxAudioClipByName("Tick"), &capital);
    EXPECT_EQ(s.sound->GetSfxAudioClipByName("TICK"), nullptr);
    EXPECT_EQ(s.sound->GetSfxAudioClipByName("tick "), nullptr);
    EXPECT_EQ(s.sound->GetBgAudioClipByName("game-menu"), nullptr);
    EXPECT_EQ(s.sound->GetBgAudioClipByName("tick"), nullptr);  // each list is searched alone
    EXPECT_EQ(s.sound->GetSfxAudioClipByName("menu"), nullptr);

    // The unknown "TICK" makes no request, so the recorder holds one entry, but it still leaves a
    // trace line with played=false.
    const int sfx = s.sfxSource->Id();
    s.sound->PlaySfxMusic("TICK");
    s.sound->PlaySfxMusic("tick");
    EXPECT_EQ(RequestsOf(s, sfx), std::vector<std::string>{"once tick"});
    EXPECT_DOUBLE_EQ(s.Recorder().Requests().back().volume, 1.0);
    EXPECT_EQ(s.trace.Of(TraceEvents::kSfx),
              (std::vector<std::string>{"sfx clip=TICK played=false", "sfx clip=tick played=true"}));
}

TEST(SoundManager, EffectsOverlapAndSwitchingSoundOffRefusesOnlyLaterOnes) {
    AudioScene s;
    s.Build();
    const int sfx = s.sfxSource->Id();
    s.sound->PlaySfxMusic(ClipNames::kSuccessHit);
    // The clip lasts 0.1 s, so the first effect is still sounding when the second is asked for.
    s.Run(0.05);
    s.sound->PlaySfxMusic(ClipNames::kSuccessHit);
    EXPECT_EQ(RequestsOf(s, sfx), (std::vector<std::string>{"once success_hit", "once success_hit"}));

    s.audio->ToggleSound();
    EXPECT_TRUE(s.sfxSource->IsPlaying());  // the effects sounding go on
    s.sound->PlaySfxMusic(ClipNames::kTick);
    // Still the two requests from before: the switch is checked before the source is asked for
    // anything.
    EXPECT_EQ(RequestsOf(s, sfx).size(), 2u);
    EXPECT_EQ(s.trace.Of(TraceEvents::kSfx).back(), "sfx clip=tick played=false");
    // The second effect began at 0.05 s and ends at 0.15 s, so 0.2 s more is enough for the source
    // to fall silent.
    s.Run(0.2);
    EXPECT_FALSE(s.sfxSource->IsPlaying());
}

TEST(SoundManager, PlayBgMusicRestartsTheTrackAndAnUnknownNameLeavesTheSourceSilent) {
    AudioScene s;
    s.Build(false);
    const int bg = s.bgSource->Id();
    s.sound->PlayBgMusic(ClipNames::kMenu);
    s.Run(0.5);
    s.sound->PlayBgMusic(ClipNames::kMenu);
    // Asking for the track that is already playing is a new play request, not ignored.
    EXPECT_EQ(RequestsOf(s, bg), (std::vector<std::string>{"play menu", "play menu"}));
    // No frame has run since the second call, so a request stamped with the current real time must
    // be that one.
    EXPECT_DOUBLE_EQ(s.Recorder().Requests().back().realTime, s.engine.GetClock().RealTime());
    EXPECT_TRUE(s.bgSource->IsPlaying());

    // The capital letter matches no clip. The source loses its clip as well as stopping, which is
    // why the trace line below names none.
    s.sound->PlayBgMusic("Menu");
    EXPECT_EQ(s.bgSource->Clip(), nullptr);
    EXPECT_FALSE(s.bgSource->IsPlaying());
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              (std::vector<std::string>{"music source=bg action=play clip=menu",
                                        "music source=bg action=play clip=menu",
                                        "music source=bg action=stop clip="}));
}

TEST(SoundManager, WithMusicOffPlayBgMusicChangesNothingAndStopStillStops) {
    AudioScene s;
    s.Build(false);
    s.sound->PlayBgMusic(ClipNames::kGameMenu);
    // The flag is set directly and not through ToggleMusic(), so no event is raised and the track
    // already playing goes on.
    s.audio->isMusicEnabled = false;  // as read at the moment of each request
    s.trace.lines.clear();
    s.sound->PlayBgMusic(ClipNames::kMenu);
    EXPECT_EQ(s.bgSource->Clip(), &s.gameMenu);
    EXPECT_TRUE(s.bgSource->IsPlaying());
    EXPECT_TRUE(s.trace.Of(TraceEvents::kMusic).empty());

    // Stopping does not look at the switch. It also keeps the clip on the source, so the trace can
    // still name Game-Menu.
    s.sound->StopBgMusic();
    EXPECT_FALSE(s.bgSource->IsPlaying());
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              std::vector<std::string>{"music source=bg action=stop clip=Game-Menu"});
}

TEST(SoundManager, MissingSourcesOrAudioManagerPlayNothing) {
    AudioScene s;
    // The objects are made by hand, since Build() would supply the AudioManager and the sources
    // whose absence is tested.
    Scene& scene = s.engine.CurrentScene();
    SoundManager* sound = scene.CreateObject("SoundManager").AddComponent<SoundManager>();
    sound->sfxAudioclips = {&s.tick};
    sound->bgAudioClips = {&s.menu};
    sound->PlaySfxMusic(ClipNames::kTick);  // no AudioManager in this scene
    sound->PlayBgMusic(ClipNames::kMenu);
    sound->StopBgMusic();
    // From here on the switches exist and are on, so the missing sources are what keeps the calls
    // silent.
    scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    sound->PlaySfxMusic(ClipNames::kTick);  // no sources assigned
    sound->PlayBgMusic(ClipNames::kMenu);
    sound->StopBgMusic();
    // Neither round reached the audio system; the two refused effects show up in the trace alone.
    EXPECT_EQ(s.Recorder().TotalRecorded(), 0u);
    EXPECT_EQ(s.trace.Of(TraceEvents::kSfx),
              (std::vector<std::string>{"sfx clip=tick played=false", "sfx clip=tick played=false"}));
}

TEST(SoundManager, SwitchingMusicOffStopsBothMusicSourcesAndOnRestartsThemInHandlerOrder) {
    AudioScene s;
    s.Build();
    s.sound->PlayBgMusic(ClipNames::kGameMenu);
    s.Run(0.4);  // the controller's delayed start
    ASSERT_TRUE(s.controllerSource->IsPlaying());
    ASSERT_TRUE(s.bgSource->IsPlaying());
    s.trace.lines.clear();

    s.audio->ToggleMusic();
    EXPECT_FALSE(s.bgSource->IsPlaying());
    EXPECT_FALSE(s.controllerSource->IsPlaying());

    s.audio->ToggleMusic();
    // Switching on does not resume the Game-Menu track that was stopped: the SoundManager's
    // handler starts the gameover track instead.
    EXPECT_EQ(s.bgSource->Clip(), &s.gameoverTrack);
    EXPECT_TRUE(s.bgSource->IsPlaying());
    EXPECT_TRUE(s.controllerSource->IsPlaying());
    // Build() creates the SoundManager before the controller, so its handler is added first and
    // its line comes first in both pairs.
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              (std::vector<std::string>{"music source=bg action=stop clip=Game-Menu",
                                        "music source=controller action=stop clip=Ambience",
                                        "music source=bg action=play clip=gameover",
                                        "music source=controller action=play clip=Ambience"}));
}

TEST(SoundManager, PublishesItselfAndLetsGoOfTheEventsWhenDisabled) {
    AudioScene s;
    // Built without the controller, whose own stop line would otherwise appear in the music trace
    // checked at the end.
    s.Build(false);
    EXPECT_EQ(SoundManager::instance, s.sound);
    // Compared as a difference, so the test does not depend on how many other handlers the scene
    // adds.
    const std::size_t listeners = AudioManager::OnMusicStatusChangedEvent().Count();
    s.sound->gameObject->SetActive(false);
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent().Count(), listeners - 1);
    s.audio->ToggleMusic();
    EXPECT_TRUE(s.trace.Of(TraceEvents::kMusic).empty());
}
