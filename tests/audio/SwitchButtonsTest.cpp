/*
 * Checks the two switches of the settings screen together with the audio objects they control. A
 * click flips the flag in the AudioManager, which stores it and raises its event; the handlers of
 * the players and of the shown switches then act on it. A switch listens only while its screen is
 * shown, so it takes up the current state again each time it appears. Showing the music switch
 * also restarts or stops the background track.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioTestScene.h"
#include "audio/ClipNames.h"
#include "audio/MusicButton.h"
#include "audio/SoundButton.h"
#include "core/StoredKeys.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using audiotest::AudioScene;

namespace {
/// The audio scene plus a settings screen carrying the two switches, hidden until shown.
struct SettingsScene : AudioScene {
    // This and the two switches are null until BuildWithSettings() has run.
    GameObject* screen = nullptr;
    SoundButton* soundButton = nullptr;
    MusicButton* musicButton = nullptr;

    void BuildWithSettings() {
        // The players are built first so that their handlers come before those of the switches.
        // The music left playing after a toggle depends on this order.
        Build();
        Scene& scene = engine.CurrentScene();
        SceneBuild build(scene);
        screen = &scene.CreateObject("Setting");
        // Hidden before the switches are added: under an inactive parent they are not enabled, so
        // they take no event handlers until Show().
        screen->SetActive(false);
        soundButton = AddSwitch<SoundButton>("SoundButton");
        musicButton = AddSwitch<MusicButton>("MusicButton");
    }

    // T must have the members btn and btnImage. The screen must exist already, as it becomes the
    // parent.
    template <class T>
    T* AddSwitch(const char* name) {
        GameObject& o = engine.CurrentScene().CreateObject(name, screen);
        Image* image = o.AddComponent<Image>();
        Button* button = o.AddComponent<Button>();
        T* sw = o.AddComponent<T>();
        sw->btn = button;
        sw->btnImage = image;
        return sw;
    }

    void Show() {
        screen->SetActive(true);
        engine.Frame(1.0 / 60);  // first starts: the click handlers
    }
    void Hide() { screen->SetActive(false); }
    // Shape and colour are read together, so that one comparison covers the whole look of a
    // switch.
    SwitchPicture SoundPicture() const {
        return {soundButton->btnImage->shape, soundButton->btnImage->color};
    }
    SwitchPicture MusicPicture() const {
        return {musicButton->btnImage->shape, musicButton->btnImage->color};
    }
};
}  // namespace

TEST(SwitchButtons, OnAFreshInstallationBothShowTheirOnPictures) {
    SettingsScene s;
    s.BuildWithSettings();
    s.Show();
    EXPECT_EQ(s.SoundPicture(), SwitchPictures::kSoundOn);
    EXPECT_EQ(s.MusicPicture(), SwitchPictures::kMusicOn);
    // If an on picture equalled its off picture, the comparisons in these tests would prove
    // nothing.
    EXPECT_NE(SwitchPictures::kSoundOn, SwitchPictures::kSoundOff);
    EXPECT_NE(SwitchPictures::kMusicOn, SwitchPictures::kMusicOff);
}

TEST(SwitchButtons, ShowingTheSettingsRestartsTheMenuMusicOrStopsTheMusicWhenOff) {
    SettingsScene s;
    s.BuildWithSettings();
    s.sound->PlayBgMusic(ClipNames::kMenu);
    s.Show();
    s.Hide();
    s.Show();
    // Each Show() starts Game-Menu anew, in place of the menu track or of itself, which gives the
    // two lines below; Hide() adds none.
    EXPECT_EQ(s.bgSource->Clip(), &s.gameMenu);
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              (std::vector<std::string>{"music source=bg action=play clip=menu",
                                        "music source=bg action=play clip=Game-Menu",
                                        "music source=bg action=play clip=Game-Menu"}));

    SettingsScene off;
    off.store.SetInt(StoredKeys::kIsMusicEnabled, 1);
    off.BuildWithSettings();
    off.Show();
    EXPECT_EQ(off.MusicPicture(), SwitchPictures::kMusicOff);
    // With music off, showing the screen asks for a stop instead. The clip is empty because no
    // track was ever put on the source.
    EXPECT_EQ(off.trace.Of(TraceEvents::kMusic).back(), "music source=bg action=stop clip=");
}

TEST(SwitchButtons, SwitchingMusicOnFromTheSettingsLeavesTheMenuMusicPlaying) {
    SettingsScene s;
    s.BuildWithSettings();
    s.Show();
    // 0.4 s is past the controller's 0.3 s delay, so the click has two playing sources to stop.
    s.Run(0.4);  // the controller is playing too
    s.trace.lines.clear();

    s.musicButton->btn->Click();
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsMusicEnabled, -7), 1);
    EXPECT_EQ(s.MusicPicture(), SwitchPictures::kMusicOff);
    EXPECT_FALSE(s.bgSource->IsPlaying());
    EXPECT_FALSE(s.controllerSource->IsPlaying());

    s.trace.lines.clear();
    s.musicButton->btn->Click();
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsMusicEnabled, -7), 0);
    EXPECT_EQ(s.MusicPicture(), SwitchPictures::kMusicOn);
    // The SoundManager's handler puts the gameover track on first, and the switch's handler then
    // replaces it with Game-Menu. In the opposite order the settings would be left with the
    // gameover track.
    EXPECT_EQ(s.bgSource->Clip(), &s.gameMenu);
    EXPECT_TRUE(s.bgSource->IsPlaying());
    EXPECT_TRUE(s.controllerSource->IsPlaying());
    // Handlers run in the order added: the scene's players first, the shown button last.
    EXPECT_EQ(s.trace.Of(TraceEvents::kMusic),
              (std::vector<std::string>{"music source=bg action=play clip=gameover",
                                        "music source=controller action=play clip=Ambience",
                                        "music source=bg action=play clip=Game-Menu"}));
    EXPECT_TRUE(s.trace.Of(TraceEvents::kSfx).empty());  // the switches make no click
}

TEST(SwitchButtons, ClickingTheSoundSwitchFlipsAndStoresItWithoutAClick) {
    SettingsScene s;
    s.BuildWithSettings();
    s.Show();
    s.soundButton->btn->Click();
    EXPECT_FALSE(s.audio->isSoundEnabled);
    EXPECT_EQ(s.store.GetInt(StoredKeys::kIsSoundEnabled, -7), 1);
    EXPECT_EQ(s.SoundPicture(), SwitchPictures::kSoundOff);
    EXPECT_TRUE(s.audio->isMusicEnabled);
    s.soundButton->btn->Click();
    EXPECT_EQ(s.SoundPicture(), SwitchPictures::kSoundOn);
    EXPECT_TRUE(s.trace.Of(TraceEvents::kSfx).empty());
    // Two clicks and two redraws have added no further click handler.
    EXPECT_EQ(s.soundButton->btn->ListenerCount(), 1u);
}

TEST(SwitchButtons, AHiddenSwitchHoldsNoHandlerAndShowsTheStateWhenShownAgain) {
    SettingsScene s;
    s.BuildWithSettings();
    // Counted while the screen is hidden, so the numbers cover the players alone and serve as the
    // base for the checks below.
    const std::size_t soundHandlers = AudioManager::OnSoundStatusChangedEvent().Count();
    const std::size_t musicHandlers = AudioManager::OnMusicStatusChangedEvent().Count();
    s.Show();
    EXPECT_EQ(AudioManager::OnSoundStatusChangedEvent().Count(), soundHandlers + 1);
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent().Count(), musicHandlers + 1);
    s.Hide();
    EXPECT_EQ(AudioManager::OnSoundStatusChangedEvent().Count(), soundHandlers);
    EXPECT_EQ(AudioManager::OnMusicStatusChangedEvent().Count(), musicHandlers);

    s.audio->ToggleSound();
    s.audio->ToggleMusic();
    EXPECT_EQ(s.SoundPicture(), SwitchPictures::kSoundOn);  // unchanged while hidden
    // No event told the switches of the two toggles, so the off pictures below must come from
    // reading the flags on being shown.
    s.Show();
    EXPECT_EQ(s.SoundPicture(), SwitchPictures::kSoundOff);
    EXPECT_EQ(s.MusicPicture(), SwitchPictures::kMusicOff);
    // The screen has been shown twice by now. A second click handler would flip the switch twice
    // in one click and leave it as it was.
    EXPECT_EQ(s.musicButton->btn->ListenerCount(), 1u);  // the click handler is added once
}
