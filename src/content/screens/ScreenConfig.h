#pragma once

/// Service identifiers and links the screens use; values a release build sets for its store
/// and advertising accounts.
namespace ScreenConfig {
/// The advertising service's identifier for this game.
inline constexpr const char* kAdsGameId = "5830417";
/// The store's details page for a game; the rate button adds "?id=" and `kPackageId`.
inline constexpr const char* kStoreLink = "https://play.google.com/store/apps/details";
/// The game's package identifier in the store.
inline constexpr const char* kPackageId = "com.corvella.game";
}  // namespace ScreenConfig
