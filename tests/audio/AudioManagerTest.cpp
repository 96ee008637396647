/*
 * Checks how the AudioManager reads, flips, stores and announces the sound and music switches. The
 * store holds the inverse of the flag: 0 means on, and other values mean off. Stored values are
 * read when the component is enabled, so a test sets them before Build(). The switch events belong
 * to the class and not to an instance, so a SwitchListener can be added before an AudioManager
 * exists. It is declared after the scene in most tests, so that it is destroyed first and removes
 * its handlers while the engine still lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioTestScene.h"
#include "audio/AudioManager.h"
#include "core/StoredKeys.h"
#include "platform/TraceEvents.h"

using audiotest::AudioScene;

namespace {
/// Records what the two switch events deliver.
struct SwitchListener {
    // One entry for each call, in the order of delivery, so a test can compare order and count at
    // once.
    std::vector<std::string> heard;
    void Sound(bool on) { heard.push_back(on ? "sound:on" : "sound:off"); }
    void Music(bool on) { heard.push_back(on ? "music:on" : "music:off"); }
    // The events keep this object's address, so a listener must stay where it is until its
    // destructor has removed the same two handlers.
    SwitchListener() {
        AudioManager::OnSoundStatusChangedEvent().Add(this, &SwitchListener::Sound);
        AudioManager::OnMusicStatusChangedEvent().Add(this, &SwitchListener::Music);
    }
    ~SwitchListener() {
        AudioManager::OnSoundStatusChangedEvent().Remove(this, &SwitchListener::Sound);
        AudioManager::OnMusicStatusChangedEvent().Remove(this, &SwitchListener::Music);
    }
};
}  // namespace

TEST(AudioManager, FreshInstallationHasBothOnAndRaisesNothing) {
    AudioScene s;
    SwitchListener listener;  // added before any AudioManager exists: the events are the class's
    s.Build();
    s.Run(0.5);
    EXPECT_EQ(AudioManager::instance, s.audio);
    EXPECT_TRUE(s.audio->isSoundEnabled);
    EXPECT_TRUE(s.audio->isMusicEnabled);
    // Both switches start as on, and enabling announces a switch just when the stored value turns
    // it off.
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_TRUE(s.trace.Of(TraceEvents::kRaise).empty());
    EXPECT_FALSE(s.store.HasKey(StoredKeys::kIsSoundEnabled));  // reading writes nothing
}

TEST(AudioManager, AnyStoredValueButZeroReadsAsOffAndIsAnnouncedOnce) {
    struct Case {
        const char* key;
        int stored;
        const char* heard;
    };
    const Case cases[] = {
        {StoredKeys::kIsSoundEnabled, 1, "sound:off"},  {StoredKeys::kIsSoundEnabled, 2, "sound:off"},
        {StoredKeys::kIsSoundEnabled, -1, "sound:off"}, {StoredKeys::kIsMusicEnabled, 1, "music:off"},
        {StoredKeys::kIsMusicEnabled, 2, "music:off"},  {StoredKeys::kIsMusicEnabled, -1, "music:off"},
    };
    // For the music key with -1, soundKey is false: sound must stay on, music must be off, and
    // "music:off" must be the single entry heard.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
        AudioScene s;
        // Added before Build(), because the announcement comes while the AudioManager is being
        // enabled and a later listener would miss it.
        SwitchListener listener;
        s.store.SetInt(c.key, c.stored);
        s.Build(false);
        const bool soundKey = std::string(c.key) == StoredKeys::kIsSoundEnabled;
        EXPECT_EQ(s.audio->isSoundEnabled, !soundKey);
        EXPECT_EQ(s.audio->isMusicEnabled, soundKey);
        EXPECT_EQ(listener.heard,
                  std::vector<std::string>{c.heard});  // the other switch, on, is not announced
        const std::string name = soundKey ? "OnSoundStatusChangedEvent" : "OnMusicStatusChangedEvent";
        EXPECT_EQ(s.trace.Of(TraceEvents::kRaise),
                  std::vector<std::string>{"raise name=" + name + " value=false"});
    }
}

TEST(AudioManager, AnEventWithoutHandlersIsNotRaised) {
    AudioScene s;
    s.store.SetInt(StoredKeys::kIsSoundEnabled, 1);
    s.store.SetInt(StoredKeys::kIsMusicEnabled, 1);
    // Build() is not used here: it would add a SoundManager, which listens to the music event.
    Scene& scene = s.engine.CurrentScene();
    AudioManager* audio = scene.CreateObject("AudioManager").AddComponent<AudioManager>();  // nobody listens
    EXPECT_FALSE(audio->isSoundEnabled);
    EXPECT_FALSE(audio->isMusicEnabled);
    audio->ToggleSound();
    EXPECT_TRUE(s.trace.Of(TraceEvents::kRaise).empty());
    // The fallback -7 is a number that a toggle does not store, so a missing key cannot pass for
    // 0.
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsSoundEnabled, -7), 0);  // stored all the same
}

TEST(AudioManager, TwoMusicTogglesStoreOneThenZeroAndAnnounceOffThenOn) {
    AudioScene s;
    SwitchListener listener;
    s.Build();
    s.audio->ToggleMusic();
    EXPECT_FALSE(s.audio->isMusicEnabled);
    // Switching off stores 1 and switching on stores 0, the opposite of what the flag itself would
    // give.
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsMusicEnabled, -7), 1);
    s.audio->ToggleMusic();
    EXPECT_TRUE(s.audio->isMusicEnabled);
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsMusicEnabled, -7), 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"music:off", "music:on"}));
    // One line for each raise, however many handlers there are: the SoundManager and the
    // controller listen to this event too.
    EXPECT_EQ(s.trace.Of(TraceEvents::kRaise),
              (std::vector<std::string>{"raise name=OnMusicStatusChangedEvent value=false",
                                        "raise name=OnMusicStatusChangedEvent value=true"}));
    // The sound switch is untouched and neither toggle asked for an effect.
    EXPECT_TRUE(s.audio->isSoundEnabled);
    EXPECT_FALSE(s.store.HasKey(StoredKeys::kIsSoundEnabled));
    EXPECT_TRUE(s.trace.Of(TraceEvents::kSfx).empty());
}

// The number written is the old flag as 0 or 1. Here the flag was false, so 0 is stored, which
// reads as on the next time; the unusual 5 is not kept.
TEST(AudioManager, SoundToggleStoresTheValueFromBeforeTheToggle) {
    AudioScene s;
    SwitchListener listener;
    s.store.SetInt(StoredKeys::kIsSoundEnabled, 5);  // off, in an unusual spelling
    s.Build();
    // Build() has already announced "sound:off" for the stored 5. Clearing leaves just what the
    // toggle raises.
    listener.heard.clear();
    s.audio->ToggleSound();
    EXPECT_TRUE(s.audio->isSoundEnabled);
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsSoundEnabled, -7), 0);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"sound:on"});
    EXPECT_TRUE(s.trace.Of(TraceEvents::kSfx).empty());
}

TEST(AudioManager, ReEnablingReadsTheStoreAgain) {
    AudioScene s;
    s.Build(false);
    s.store.SetInt(StoredKeys::kIsMusicEnabled, 1);  // as an outside edit would
    // Writing to the store does not reach the flag by itself. Hiding and showing the object
    // enables the component again, and that reads the new value.
    EXPECT_TRUE(s.audio->isMusicEnabled);
    s.audio->gameObject->SetActive(false);
    s.audio->gameObject->SetActive(true);
    EXPECT_FALSE(s.audio->isMusicEnabled);
    EXPECT_TRUE(s.audio->isSoundEnabled);
}

TEST(AudioManager, ARestartOfTheApplicationKeepsTheSwitches) {
    // Declared outside both scenes so that it outlives the first engine and carries its values to
    // the second. It replaces the scene's own store, and must do so before Build() reads from it.
    KeyValueStore kept;
    {
        AudioScene first;
        first.engine.SetStore(&kept);
        first.Build();
        // Two music toggles end at a stored 0, which is on; the single sound toggle leaves 1,
        // which is off. The second scene must read back exactly this pair.
        first.audio->ToggleMusic();
        first.audio->ToggleMusic();
        first.audio->ToggleSound();
    }
    // The static instance is cleared when the scene goes, so no pointer to the dead component
    // remains.
    EXPECT_EQ(AudioManager::instance, nullptr);
    AudioScene second;
    second.engine.SetStore(&kept);
    second.Build();
    EXPECT_TRUE(second.audio->isMusicEnabled);
    EXPECT_FALSE(second.audio->isSoundEnabled);
}

TEST(AudioManager, TheSwitchEventsGoWithTheEngineAndNameAHandlerLeftBehind) {
    // Declared before the scene so that it outlives the engine, unlike the listeners of the other
    // tests.
    std::unique_ptr<SwitchListener> left;
    // Capturing starts before the scene's block, as the message is written while the engine is
    // being destroyed.
    testing::internal::CaptureStderr();
    {
        AudioScene s;
        left = std::make_unique<SwitchListener>();  // still listening when the engine goes
    }
    const std::string said = testing::internal::GetCapturedStderr();
#ifndef NDEBUG
    // Both events must name the handler left behind. The message is expected just in builds
    // without NDEBUG, while the checks after it hold in every build.
    for (const char* event : {"OnSoundStatusChangedEvent", "OnMusicStatusChangedEvent"}) {
        EXPECT_NE(said.find(std::string("AudioManager.") + event +
                            " still has a handler of (anonymous namespace)::SwitchListener"),
                  std::string::npos)
            << said;
    }
#endif
    AudioScene next;
    // The old listener has not removed itself, yet the new engine starts with empty events.
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent().Count(), 0u);
    EXPECT_EQ(AudioManager::OnSoundStatusChangedEvent().Count(), 0u);
    next.Build();
    next.audio->ToggleMusic();
    EXPECT_TRUE(left->heard.empty()) << "a handler of the old engine is not called";
    // The destructor runs while the next engine is alive, and its Remove calls find no handler to
    // take away.
    left.reset();
}
