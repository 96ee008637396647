#pragma once

/// Service identifiers and links the screens use; values a release build sets for its store
/// and advertising accounts.
namespace ScreenConfig {
/// The advertising service's identifier for this game.
inline constexpr const char* kAdsGameId = "5830417";
/// The page the rate button opens: on the desktop the game's homepage, the one its metadata
/// names (CORVELLA_HOMEPAGE, a setting of the build; empty while the game has none).
inline constexpr const char* kRateLink = CORVELLA_HOMEPAGE;
}  // namespace ScreenConfig
