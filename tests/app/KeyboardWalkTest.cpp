// A player who uses no pointer at all: every button of every screen pressed by the keyboard
// alone, through the script's keys, with the focus checked at every step.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RunHelpers.h"
#include "platform/TraceEvents.h"
#include "screens/ScreenKinds.h"

namespace {
/// Each `until focus` says where the keys have put the focus; each `until` after a press says
/// that the press did what the button does. The games service's screens, the sound and music
/// switches and every paddle look are pressed too; the screens that only a lost game brings
/// (the second-chance offer, game over) are walked by keys in the screens' own tests.
const char* const kKeyboardWalk = R"(ads ready yes
frames 2
until focus name=OnPlayButtonClicked within 0
# the settings: both switches off and on again, help, the paddles from there
key tab
until focus name=OnSettingButtonClicked within 0
key enter
until screen name=Setting within 0
until focus name=OnCloseClicked
key tab
until focus name=SoundButton within 0
key enter
until raise name=OnSoundStatusChangedEvent value=false within 0
key enter
until raise name=OnSoundStatusChangedEvent value=true within 0
key down
until focus name=MusicButton within 0
key space
until raise name=OnMusicStatusChangedEvent value=false within 0
key space
until raise name=OnMusicStatusChangedEvent value=true within 0
key tab
until focus name=OnHelpClicked within 0
key enter
until screen name=HelpScreen within 0
until focus name=OnClose
key enter
until screen name=Setting within 0
until focus name=OnHelpClicked
key tab
until focus name=OnShopClicked within 0
key enter
until screen name=Shop within 0
until focus name=OnCloseClicked
key down
until focus name=ChoosePaddle0 within 0
key enter
until store key=SelectedIndex value=0 within 0
key down
key enter
until store key=SelectedIndex value=1 within 0
key down
key enter
until store key=SelectedIndex value=2 within 0
key down
key enter
until store key=SelectedIndex value=3 within 0
key down
key enter
until store key=SelectedIndex value=4 within 0
key down
until focus name=ChoosePaddle5 within 0
key enter
until store key=SelectedIndex value=5 within 0
key down
until focus name=OnCloseClicked within 0
key enter
until screen name=MenuScreen within 0
until focus name=OnSettingButtonClicked
# the menu's other buttons; each screen closed gives the focus back to the button that opened it
key enter
until screen name=Setting within 0
until focus name=OnCloseClicked
key enter
until screen name=MenuScreen within 0
until focus name=OnSettingButtonClicked
key tab
until focus name=OnShopClicked within 0
key enter
until screen name=Shop within 0
until focus name=OnCloseClicked
key enter
until screen name=MenuScreen within 0
until focus name=OnShopClicked
key up
key up
key up
until focus name=WatchBestGame within 0
key enter
until replay which=best within 0
key left
until focus name=WatchLastGame within 0
key enter
until replay which=last within 0
key left
until focus name=RateUS within 0
key enter
until notice within 0
key left
until focus name=showLeaderBoard within 0
key enter
until games action=showLeaderboard within 0
until focus name=GamesScreenClose
key enter
until focus name=showLeaderBoard
key left
until focus name=ShowAchievemnet within 0
key enter
until games action=showAchievements within 0
until focus name=GamesScreenClose
key space
until focus name=ShowAchievemnet
# the quit question: stay
key back
until screen name=QuitScreen within 0
until focus name=NoClicked
key enter
until screen name=MenuScreen within 0
until focus name=ShowAchievemnet
key shift+tab
key shift+tab
key shift+tab
until focus name=OnPlayButtonClicked within 0
# the first game: the tutorial, then every button of the pause screen
key enter
until screen name=Tutorial within 0
until focus name=Close
key enter
until screen name=GamePlayScreen within 0
until focus name=Pause
key enter
until screen name=PauseScreen within 0
until focus name=OnResume
key enter
until screen name=GamePlayScreen within 0
until focus name=Pause
key enter
until focus name=OnResume
key shift+tab
until focus name=OnClose within 0
key enter
until screen name=GamePlayScreen within 0
until focus name=Pause
key space
until focus name=OnResume
key tab
until focus name=Restart within 0
key enter
until raise name=OnGameStart within 0
until focus name=Pause
key enter
until focus name=OnResume
key tab
key tab
until focus name=OnExit within 0
key enter
until screen name=MenuScreen within 0
until focus name=OnPlayButtonClicked
# the quit question: leave
key back
until focus name=NoClicked
key tab
until focus name=YesClicked within 0
key enter
until quit within 0
)";

/// The buttons of every screen, as the script interface names them.
const char* const kEveryButton[] = {
    ButtonNames::kPlay,
    ButtonNames::kSettings,
    ButtonNames::kShop,
    ButtonNames::kAchievements,
    ButtonNames::kLeaderboard,
    ButtonNames::kRate,
    ButtonNames::kWatchLast,
    ButtonNames::kWatchBest,
    "GamesScreenClose",
    ButtonNames::kPause,
    ButtonNames::kResume,
    ButtonNames::kClose,
    ButtonNames::kExit,
    ButtonNames::kRestartFromPause,
    ButtonNames::kCloseClicked,
    ButtonNames::kHelp,
    ButtonNames::kSound,
    ButtonNames::kMusic,
    "ChoosePaddle0",
    "ChoosePaddle1",
    "ChoosePaddle2",
    "ChoosePaddle3",
    "ChoosePaddle4",
    "ChoosePaddle5",
    ButtonNames::kTutorialClose,
    ButtonNames::kQuitYes,
    ButtonNames::kQuitNo,
};
}  // namespace

// The proof is split in two. The script's own `until` lines show, while the game runs, that a
// press did what its button does; the checks after the run go through the trace and show that each
// name in kEveryButton held the focus at some moment. A new button therefore needs both a step in
// kKeyboardWalk and an entry in kEveryButton: the loop at the end goes through that list only, so
// a name that is missing from it is not noticed.
TEST(KeyboardWalk, EveryButtonOfEveryScreenIsReachedAndPressedWithKeysAlone) {
    const std::string script = kKeyboardWalk;
    // Guards the walk against later edits: one pointer step could reach a button that the keys
    // cannot, and the test would still pass. The search is case-sensitive, so names such as
    // OnCloseClicked do not match. It reads the whole text, the `#` lines included, so a remark
    // with either word in it fails the test as well.
    ASSERT_EQ(script.find("click "), std::string::npos) << "the walk uses no pointer";
    ASSERT_EQ(script.find("touch"), std::string::npos) << "the walk uses no pointer";
    const testrun::Result r = testrun::RunGame(script);
    // Stops here on a bad status, with the run's error text as the message. After a walk that
    // broke off early, the checks below would mostly list buttons it never came to and hide the
    // step that went wrong.
    ASSERT_EQ(r.status, 0) << r.err;
    // Only an EXPECT, so the focus check still runs and reports when the quit event is absent.
    EXPECT_FALSE(testrun::Events(r, TraceEvents::kQuit).empty())
        << "the walk ends by answering the quit question";
    // A set, because the walk comes back to many buttons and only whether a name turned up matters
    // here; the order is checked by the script. Screens that share a button name share one entry:
    // OnCloseClicked gets the focus on both Setting and Shop, and the script's `until screen`
    // lines are what tell the two apart.
    std::set<std::string> focused;
    // For ChoosePaddle1 to ChoosePaddle4 this is the only direct look at the focus: the script
    // checks just the stored SelectedIndex after their presses, and names the focus only at
    // ChoosePaddle0 and ChoosePaddle5.
    for (const std::string& line : testrun::Events(r, TraceEvents::kFocus))
        focused.insert(testrun::Field(line, "name"));
    for (const char* name : kEveryButton) {
        // The names in the set keep the quotes they have in the trace's JSON, so ChoosePaddle0 is
        // looked up as "ChoosePaddle0" with its quotes; without them no lookup would match. Being
        // an EXPECT, it lets one run name every button that was missed.
        EXPECT_TRUE(focused.count("\"" + std::string(name) + "\"")) << name << " never had the focus";
    }
}
