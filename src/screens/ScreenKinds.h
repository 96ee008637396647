#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/PlayFreeze.h"
#include "screens/ButtonNames.h"
#include "screens/GameManager.h"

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
/// how its window moves, what the back key does on it, the button the keyboard focus opens on
/// (the answer a player most likely wants, never the one that loses progress), and whether it
/// freezes play.
struct ScreenKind {
    const char* name;
    Transition transition;
    BackKey back;
    const char* backTo;  ///< the screen made current by `BackKey::Close`, else null
    const char* mainButton;
    /// The reason showing the screen freezes play for (none: play goes on); the screen's own
    /// controls let go of it.
    std::optional<Freeze> freezes;
};

/// Every screen, in one table that the screen manager (windows, back key, focus), content's
/// registration and the tests read. Adding a screen is a row here, its recipe in content/
/// and its component.
namespace ScreenKinds {
using GM = GameManager;
inline constexpr std::array<ScreenKind, 10> kAll{{
    {GM::kMenuScreen, Transition::Scale, BackKey::ShowQuit, nullptr, ButtonNames::kPlay, std::nullopt},
    {GM::kGamePlayScreen, Transition::Scale, BackKey::Pause, nullptr, ButtonNames::kPause, std::nullopt},
    {GM::kPauseScreen, Transition::Scale, BackKey::Resume, nullptr, ButtonNames::kResume, Freeze::Pause},
    {GM::kSetting, Transition::Scale, BackKey::Close, GM::kMenuScreen, ButtonNames::kCloseClicked,
     std::nullopt},
    {GM::kHelpScreen, Transition::Slide, BackKey::Close, GM::kSetting, ButtonNames::kClose, std::nullopt},
    {GM::kShop, Transition::Slide, BackKey::Close, GM::kMenuScreen, ButtonNames::kCloseClicked, std::nullopt},
    {GM::kTutorial, Transition::Scale, BackKey::CloseTutorial, nullptr, ButtonNames::kTutorialClose,
     Freeze::Tutorial},
    {GM::kQuitScreen, Transition::Scale, BackKey::Close, GM::kMenuScreen, ButtonNames::kQuitNo, std::nullopt},
    {GM::kRewardScreen, Transition::Scale, BackKey::DeclineOffer, nullptr, ButtonNames::kYesReward,
     Freeze::SecondChance},
    {GM::kGameOverScreen, Transition::Scale, BackKey::Home, nullptr, ButtonNames::kRestart, std::nullopt},
}};

/// The screen named `name`, or null.
constexpr const ScreenKind* Find(std::string_view name) {
    for (const ScreenKind& kind : kAll) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}
}  // namespace ScreenKinds
