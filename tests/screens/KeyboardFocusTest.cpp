// The keyboard and game-controller focus on the screens that a lost game brings, the focus
// ring, and what losing the window's focus does on each screen.
#include <gtest/gtest.h>

#include <string>

#include "ScreenScene.h"
#include "core/Prefs.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Button.h"
#include "screens/ScreenKinds.h"

namespace screens {
namespace {
// Drives the game with keys, pointer clicks and window events, then checks which button holds the
// focus, when the focus ring is drawn and which screen is current. The fixture builds on
// ScreenScene, whose SetUp loads the scene and settles on the menu; the tutorial is then marked as
// seen, so Play leads straight into a game. The public openers start from the menu and are called
// through member pointers by the window test, which goes back to the menu after each case. Input
// and checks depend on order, because a key acts on whatever the earlier steps left focused.
class KeyboardFocus : public ScreenScene {
public:
    // The screens a case of the window test starts from, reached from the menu.
    void OpenSettings() {
        // A failed ASSERT_TRUE ends only this helper, not the test that called it.
        ASSERT_TRUE(Click(ButtonNames::kSettings));
        Run(kSettle);
    }
    void OpenTutorial() {
        // With 0 stored, Play opens the tutorial. The 1 is put back afterwards so that a later
        // case can go straight into the game.
        Prefs::SetInt(StoredKeys::kTut, 0);
        ASSERT_TRUE(Click(ButtonNames::kPlay));
        Run(kSettle);
        Prefs::SetInt(StoredKeys::kTut, 1);
    }
    void Play() {
        ASSERT_TRUE(Click(ButtonNames::kPlay));
        Run(kSettle);
    }
    void GameOver() {
        // With no video to offer, the loss ends the game instead of opening the reward screen.
        ServiceControls::SetAdsReady(false);
        Play();
        LoseLevel();
        // 1.1 s is 66 frames of 1/60 s, six more than the second that passes before the game-over
        // screen.
        Run(1.1);
    }

protected:
    void SetUp() override {
        ScreenScene::SetUp();
        Prefs::SetInt(StoredKeys::kTut, 1);
    }
    /// Presses a key for one frame, through the input path a keyboard takes.
    void Press(Key key) {
        input->InjectKeyDown(key);
        Frames(2);
    }
    std::string Focused() const {
        // With nothing focused a plain text is returned, so a comparison fails with a readable
        // value instead of reading through null.
        const Button* b = EventSystem::Current().Focused();
        return b != nullptr ? b->gameObject->name : "(none)";
    }
    void StartGame() {
        // Enter presses whatever has the focus, so the focus is checked first.
        ASSERT_EQ(Focused(), ButtonNames::kPlay);
        Press(Key::Enter);
        Run(kSettle);
        ASSERT_EQ(Current(), ScreenNames::kGamePlayScreen);
        LevelPlayController::instance->levelTarget = 1000000;  // no stray hit completes the level
    }
    void Lose() {
        LoseLevel();
        Run(kSettle);
    }
};
}  // namespace

TEST_F(KeyboardFocus, TheOfferAndTheGameOverScreenAnswerTheKeysAlone) {
    ServiceControls::SetAdsReady(true);
    StartGame();
    Lose();
    ASSERT_EQ(Current(), ScreenNames::kRewardScreen);
    EXPECT_EQ(Focused(), ButtonNames::kYesReward) << "the offer opens on watching the video";
    Press(Key::Enter);
    Run(1.0);
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen) << "the video was watched";
    LevelPlayController::instance->levelTarget = 1000000;
    Lose();
    Run(1.1);  // the second chance is used: the game ends
    ASSERT_EQ(Current(), ScreenNames::kGameOverScreen);
    EXPECT_EQ(Focused(), ButtonNames::kRestart) << "game over opens on playing again";
    Press(Key::Tab);
    EXPECT_EQ(Focused(), ButtonNames::kShare);
    // Dropping the earlier events leaves the count below to the Space press alone.
    log.Clear();
    Press(Key::Space);
    EXPECT_EQ(log.Names(TraceEvents::kSfx).size(), 1u) << "the share button's click";
    EXPECT_EQ(Focused(), ButtonNames::kShare) << "sharing leaves the focus where it was";
    Press(Key::Left);
    EXPECT_EQ(Focused(), ButtonNames::kRestart);
    Press(Key::Enter);
    Run(kSettle);
    ASSERT_EQ(Current(), ScreenNames::kGamePlayScreen);

    LevelPlayController::instance->levelTarget = 1000000;
    Lose();
    ASSERT_EQ(Current(), ScreenNames::kRewardScreen) << "a new game offers a second chance again";
    Press(Key::Down);
    EXPECT_EQ(Focused(), ButtonNames::kNoReward);
    Press(Key::Enter);
    Run(1.1);
    ASSERT_EQ(Current(), ScreenNames::kGameOverScreen);
    // Press injects a single key, so Shift is held around it and let go before the Enter that
    // follows. The screen opens with the focus on Restart, and going back from there wraps round
    // to Home.
    input->SetKeyHeld(Key::Shift, true);
    Press(Key::Tab);
    input->SetKeyHeld(Key::Shift, false);
    EXPECT_EQ(Focused(), ButtonNames::kHome) << "Shift+Tab goes back, round to the last button";
    Press(Key::Enter);
    EXPECT_EQ(Current(), ScreenNames::kMenuScreen);
    Run(kSettle);
    EXPECT_EQ(Focused(), ButtonNames::kPlay);
}

TEST_F(KeyboardFocus, TheRingIsDrawnJustOverTheFocusedButton) {
    const std::vector<UiNode>& layout = EventSystem::Current().BuildLayout();
    std::size_t rings = 0, ringAt = 0, buttonAt = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // The cast gives null for a node without a graphic as well as for any other graphic, so
        // neither counts as a ring.
        if (dynamic_cast<const FocusRing*>(layout[i].graphic) != nullptr) {
            ++rings;
            ringAt = i;
        }
        // Index 0 stands for not found yet, so the first node with the Play button's name is kept
        // and later ones are passed over.
        if (buttonAt == 0 && layout[i].object != nullptr && layout[i].object->name == ButtonNames::kPlay)
            buttonAt = i;
    }
    ASSERT_EQ(rings, 1u);
    EXPECT_GT(ringAt, buttonAt) << "drawn after the button's own image";
    EXPECT_EQ(layout[ringAt].draw.rect.x, layout[buttonAt].draw.rect.x);
    EXPECT_FALSE(layout[ringAt].blocks) << "the ring never takes a press";

    // Builds the layout anew at each call, so the count follows the latest input. Reads of the
    // layout taken above belong before the first call.
    const auto ringsNow = [] {
        std::size_t n = 0;
        for (const UiNode& node : EventSystem::Current().BuildLayout())
            n += dynamic_cast<const FocusRing*>(node.graphic) != nullptr ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(Click(ButtonNames::kSettings));
    Run(kSettle);
    EXPECT_EQ(Focused(), ButtonNames::kCloseClicked) << "the focus follows the screens all the same";
    EXPECT_EQ(ringsNow(), 0u) << "a player using the pointer sees no ring";
    Press(Key::Tab);
    EXPECT_EQ(ringsNow(), 1u) << "the next focus key shows it again";

    // On the game-play screen the arrows steer the paddle; with one button to go to they
    // bring back no ring, Tab does.
    ASSERT_TRUE(Click(ButtonNames::kCloseClicked));
    Run(kSettle);
    Play();
    ASSERT_EQ(Current(), ScreenNames::kGamePlayScreen);
    ASSERT_EQ(ringsNow(), 0u);
    for (const Key k : {Key::Right, Key::Left, Key::Up, Key::Down}) Press(k);
    EXPECT_EQ(ringsNow(), 0u) << "an arrow that has nowhere to move the focus shows no ring";
    EXPECT_EQ(Current(), ScreenNames::kGamePlayScreen);
    Press(Key::Tab);
    EXPECT_EQ(ringsNow(), 1u);
}

TEST_F(KeyboardFocus, LosingTheWindowPausesOnlyAGameBeingPlayed) {
    // One row: how its screen is reached, then the screen and time scale expected after the window
    // events. These differ from what was there before only for the game being played.
    struct Case {
        const char* what;
        // Null for the menu, where the fixture already stands.
        void (KeyboardFocus::*get)();
        const char* screen;
        float timeScale;
    };
    // The test body is a class derived from the fixture, and C++ does not let it form such
    // pointers to protected members of its base, so the openers have to be public.
    const auto settings = &KeyboardFocus::OpenSettings;
    const auto tutorial = &KeyboardFocus::OpenTutorial;
    const auto play = &KeyboardFocus::Play;
    const auto over = &KeyboardFocus::GameOver;
    const Case cases[] = {
        {"menu", nullptr, ScreenNames::kMenuScreen, 1.0f},
        {"settings", settings, ScreenNames::kSetting, 1.0f},
        {"tutorial", tutorial, ScreenNames::kTutorial, 0.0f},
        {"game over", over, ScreenNames::kGameOverScreen, 1.0f},
        {"playing", play, ScreenNames::kPauseScreen, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.get != nullptr) (this->*c.get)();
        // The window goes away and comes back, one frame per event, so the pause must also outlast
        // the window's return.
        for (WindowEvent e :
             {WindowEvent::Blur, WindowEvent::Minimize, WindowEvent::Restore, WindowEvent::Focus}) {
            input->InjectWindowEvent(e);
            Frames(1);
        }
        Run(1.0);
        EXPECT_EQ(Current(), c.screen);
        EXPECT_EQ(Time::timeScale(), c.timeScale);
        // Back to the menu for the next case.
        if (Current() == ScreenNames::kPauseScreen) {
            ASSERT_TRUE(Click(ButtonNames::kExit));
        } else if (Current() == ScreenNames::kGameOverScreen) {
            ASSERT_TRUE(Click(ButtonNames::kHome));
        } else if (Current() == ScreenNames::kTutorial) {
            // Back closes the tutorial onto the game, which is then paused and left. Each step
            // settles so that the next button can be pressed.
            Back();
            Run(kSettle);
            ASSERT_TRUE(Click(ButtonNames::kPause));
            Run(kSettle);
            ASSERT_TRUE(Click(ButtonNames::kExit));
        } else if (Current() == ScreenNames::kSetting) {
            Back();
        }
        Run(kSettle);
        // The next case opens its screen from the menu, so the test stops here if the way back
        // failed.
        ASSERT_EQ(Current(), ScreenNames::kMenuScreen);
    }
}
}  // namespace screens
