#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/PlayFreeze.h"

// The screens, in one file: their object names, their buttons' names and one row each that the
// screen manager (windows, back key, focus), content's registration, the autopilot, the tests
// and docs/automation.md (written from the table) read. Adding a screen is its names and its
// row here, its recipe in content/screens/ and its component in screens/.

/// The screens' object names; a screen's template is `kTemplatePrefix` followed by its name.
namespace ScreenNames {
inline constexpr const char* kMenuScreen = "MenuScreen";
inline constexpr const char* kGamePlayScreen = "GamePlayScreen";
inline constexpr const char* kPauseScreen = "PauseScreen";
inline constexpr const char* kSetting = "Setting";
inline constexpr const char* kHelpScreen = "HelpScreen";
inline constexpr const char* kShop = "Shop";
inline constexpr const char* kTutorial = "Tutorial";
inline constexpr const char* kQuitScreen = "QuitScreen";
inline constexpr const char* kRewardScreen = "RewardScreen";
inline constexpr const char* kGameOverScreen = "GameOverScreen";
inline constexpr const char* kTemplatePrefix = "UIScreens/";
}  // namespace ScreenNames

/// The object names of the screens' buttons, each named after the handler it calls. The
/// screen templates, the keyboard focus, the autopilot, scripts (`click NAME`) and the tests
/// use these.
namespace ButtonNames {
// The menu.
inline constexpr const char* kPlay = "OnPlayButtonClicked";
inline constexpr const char* kSettings = "OnSettingButtonClicked";
inline constexpr const char* kShop = "OnShopClicked";
inline constexpr const char* kAchievements = "ShowAchievemnet";
inline constexpr const char* kLeaderboard = "showLeaderBoard";
inline constexpr const char* kRate = "RateUS";
// The game-play screen.
inline constexpr const char* kPause = "Pause";
// The pause screen.
inline constexpr const char* kResume = "OnResume";
inline constexpr const char* kClose = "OnClose";
inline constexpr const char* kExit = "OnExit";
inline constexpr const char* kRestartFromPause = "Restart";
// The settings and the paddle selection.
inline constexpr const char* kCloseClicked = "OnCloseClicked";
inline constexpr const char* kHelp = "OnHelpClicked";
inline constexpr const char* kSound = "SoundButton";
inline constexpr const char* kMusic = "MusicButton";
/// Followed by the look's number, from 0.
inline constexpr const char* kChoosePaddlePrefix = "ChoosePaddle";
// The tutorial.
inline constexpr const char* kTutorialClose = "Close";
// The quit question.
inline constexpr const char* kQuitYes = "YesClicked";
inline constexpr const char* kQuitNo = "NoClicked";
// The second-chance offer.
inline constexpr const char* kYesReward = "YesReward";
inline constexpr const char* kNoReward = "NoReward";
// The game-over screen.
inline constexpr const char* kHome = "OnHomeClicked";
inline constexpr const char* kRestart = "OnRestart";
inline constexpr const char* kShare = "ShareButton";
// The menu and the game-over screen: replays of the last and the best game.
inline constexpr const char* kWatchLast = "WatchLastGame";
inline constexpr const char* kWatchBest = "WatchBestGame";
}  // namespace ButtonNames

/// How a screen's window comes and goes over its backdrop.
enum class Transition : std::uint8_t { Scale, Slide };

/// What the back key does on a screen.
enum class BackKey : std::uint8_t {
    ShowQuit,       ///< asks whether to quit
    Close,          ///< the window goes by its transition; `backTo` becomes current
    Resume,         ///< the game clock runs again, the window scales out, play is current
    DeclineOffer,   ///< as the offer's "No thanks"
    Pause,          ///< pauses the game
    Home,           ///< leaves the game for the menu
    CloseTutorial,  ///< the tutorial goes unseen (it comes again next game); play runs
};

/// One screen: its name (its template is "UIScreens/" and the name, registered by content/),
/// what it is, how its window moves, what the back key does on it, the button the keyboard
/// focus opens on (the answer a player most likely wants, never the one that loses progress),
/// whether it freezes play, and its buttons.
struct ScreenKind {
    const char* name = nullptr;
    /// What the screen is, in a few words, for docs/automation.md's table of screens.
    const char* what = nullptr;
    Transition transition = Transition::Scale;
    BackKey back = BackKey::Close;
    const char* backTo = nullptr;  ///< the screen made current by `BackKey::Close`, else null
    const char* mainButton = nullptr;
    /// The reason showing the screen freezes play for (none: play goes on); the screen's own
    /// controls let go of it.
    std::optional<Freeze> freezes = std::nullopt;
    /// Its buttons in reading order, unused places null (the paddle selection's choose buttons
    /// go by their prefix).
    std::array<const char*, 8> buttons = {};
};

namespace ScreenKinds {
namespace N = ScreenNames;
namespace B = ButtonNames;
inline constexpr ScreenKind kAll[] = {
    {.name = N::kMenuScreen,
     .what = "the menu",
     .transition = Transition::Scale,
     .back = BackKey::ShowQuit,
     .mainButton = B::kPlay,
     .buttons = {B::kPlay, B::kSettings, B::kShop, B::kAchievements, B::kLeaderboard, B::kRate, B::kWatchLast,
                 B::kWatchBest}},
    {.name = N::kGamePlayScreen,
     .what = "the game-play screen",
     .transition = Transition::Scale,
     .back = BackKey::Pause,
     .mainButton = B::kPause,
     .buttons = {B::kPause}},
    {.name = N::kPauseScreen,
     .what = "the pause screen",
     .transition = Transition::Scale,
     .back = BackKey::Resume,
     .mainButton = B::kResume,
     .freezes = Freeze::Pause,
     .buttons = {B::kResume, B::kClose, B::kExit, B::kRestartFromPause}},
    {.name = N::kSetting,
     .what = "the settings",
     .transition = Transition::Scale,
     .back = BackKey::Close,
     .backTo = N::kMenuScreen,
     .mainButton = B::kCloseClicked,
     .buttons = {B::kCloseClicked, B::kHelp, B::kShop, B::kSound, B::kMusic}},
    {.name = N::kHelpScreen,
     .what = "the help screen",
     .transition = Transition::Slide,
     .back = BackKey::Close,
     .backTo = N::kSetting,
     .mainButton = B::kClose,
     .buttons = {B::kClose}},
    {.name = N::kShop,
     .what = "the paddle selection",
     .transition = Transition::Slide,
     .back = BackKey::Close,
     .backTo = N::kMenuScreen,
     .mainButton = B::kCloseClicked,
     .buttons = {B::kChoosePaddlePrefix, B::kCloseClicked}},
    {.name = N::kTutorial,
     .what = "the first game's tutorial",
     .transition = Transition::Scale,
     .back = BackKey::CloseTutorial,
     .mainButton = B::kTutorialClose,
     .freezes = Freeze::Tutorial,
     .buttons = {B::kTutorialClose}},
    {.name = N::kQuitScreen,
     .what = "the quit question",
     .transition = Transition::Scale,
     .back = BackKey::Close,
     .backTo = N::kMenuScreen,
     .mainButton = B::kQuitNo,
     .buttons = {B::kQuitYes, B::kQuitNo}},
    {.name = N::kRewardScreen,
     .what = "the second-chance offer",
     .transition = Transition::Scale,
     .back = BackKey::DeclineOffer,
     .mainButton = B::kYesReward,
     .freezes = Freeze::SecondChance,
     .buttons = {B::kYesReward, B::kNoReward}},
    {.name = N::kGameOverScreen,
     .what = "the game-over screen",
     .transition = Transition::Scale,
     .back = BackKey::Home,
     .mainButton = B::kRestart,
     .buttons = {B::kHome, B::kRestart, B::kShare, B::kWatchLast, B::kWatchBest}},
};

/// The screen named `name`, or null.
constexpr const ScreenKind* Find(std::string_view name) {
    for (const ScreenKind& kind : kAll) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

/// Whether `button` is one of the buttons of `kind`.
constexpr bool HasButton(const ScreenKind& kind, std::string_view button) {
    for (const char* name : kind.buttons) {
        if (name != nullptr && button == name) return true;
    }
    return false;
}

/// How many rows are named `name`.
constexpr std::size_t Count(std::string_view name) {
    std::size_t count = 0;
    for (const ScreenKind& kind : kAll) count += name == kind.name ? 1 : 0;
    return count;
}

/// The table's own rules, checked as it is compiled: one row per name, every screen opens on
/// a button of its own, and exactly the screens the back key closes name the screen it returns
/// to, which is a screen of the table.
constexpr bool Consistent() {
    for (const ScreenKind& kind : kAll) {
        if (Count(kind.name) != 1) return false;
        if (!HasButton(kind, kind.mainButton)) return false;
        if ((kind.back == BackKey::Close) != (kind.backTo != nullptr)) return false;
        if (kind.backTo != nullptr && Count(kind.backTo) != 1) return false;
    }
    return true;
}
static_assert(Consistent(),
              "screens/ScreenKinds.h: a row repeats a name, opens on a button not among its buttons, or "
              "closes to a screen that is not in the table (BackKey::Close needs backTo, the others null)");
}  // namespace ScreenKinds
