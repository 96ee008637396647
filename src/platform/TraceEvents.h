#pragma once

#include <array>

/// The names of the trace's events (the `ev` field), declared once: the code that writes them,
/// the script's `until`, the tests and docs/automation.md (held to this list by a test) use
/// these.
namespace TraceEvents {
inline constexpr const char* kStart = "start";          ///< the run starts
inline constexpr const char* kRaise = "raise";          ///< a hub or switch event is raised
inline constexpr const char* kScreen = "screen";        ///< the current screen changes
inline constexpr const char* kActive = "active";        ///< a screen is activated or deactivated
inline constexpr const char* kTimeScale = "timescale";  ///< the game time scale changes
inline constexpr const char* kLevel = "level";          ///< a level is built
inline constexpr const char* kCount = "count";          ///< the box shows a new count
inline constexpr const char* kHit = "hit";              ///< the box is hit
inline constexpr const char* kCatch = "catch";          ///< a paddle catches a power-up
inline constexpr const char* kLost = "lost";            ///< a ball or power-up leaves play
inline constexpr const char* kSfx = "sfx";              ///< an effect is asked for
inline constexpr const char* kMusic = "music";          ///< a music source plays or stops
inline constexpr const char* kStore = "store";          ///< a stored value is written
inline constexpr const char* kAds = "ads";              ///< the rewarded-video service is asked or answers
inline constexpr const char* kGames = "games";          ///< the games service is asked or answers
inline constexpr const char* kShare = "share";          ///< a screenshot is shared
inline constexpr const char* kOpenUrl = "openurl";      ///< a link is opened
inline constexpr const char* kQuit = "quit";            ///< the application quits
inline constexpr const char* kDump = "dump";            ///< the script's dump
inline constexpr const char* kError = "error";          ///< a script error
inline constexpr const char* kEnd = "end";              ///< the run ends
inline constexpr const char* kFocus = "focus";          ///< the keyboard focus moves
inline constexpr const char* kWindow = "window";        ///< the window system reports on the window
inline constexpr const char* kNotice = "notice";        ///< a notice is shown
inline constexpr const char* kGreeting = "greeting";    ///< a greeting shows
inline constexpr const char* kReplay = "replay";        ///< a replay is asked for from a screen

inline constexpr std::array<const char*, 26> kAll{
    kStart, kRaise, kScreen, kActive, kTimeScale, kLevel,  kCount,    kHit,     kCatch,
    kLost,  kSfx,   kMusic,  kStore,  kAds,       kGames,  kShare,    kOpenUrl, kQuit,
    kDump,  kError, kEnd,    kFocus,  kWindow,    kNotice, kGreeting, kReplay,
};
}  // namespace TraceEvents
