#pragma once

#include "platform/Math.h"

/// The look shared by every screen: colours and text sizes in canvas units (1080 × 1920).
namespace ScreenStyle {
inline constexpr Color kBackdrop{0.02f, 0.03f, 0.08f, 0.0f};  // alpha animated by the transition
inline constexpr Color kMenuBackground = Color::Rgb8(17, 24, 45);
/// Opaque: nothing of the play field shows through the game-over screen.
inline constexpr Color kGameOverBackground = Color::Rgb8(12, 16, 32);
inline constexpr Color kPanel = Color::Rgb8(31, 42, 66);
inline constexpr Color kPanelInset = Color::Rgb8(41, 55, 86);
inline constexpr Color kTitle = Color::Rgb8(255, 255, 255);
inline constexpr Color kBody = Color::Rgb8(204, 214, 235);
inline constexpr Color kMuted = Color::Rgb8(140, 154, 186);
inline constexpr Color kAccent = Color::Rgb8(255, 183, 64);
inline constexpr Color kAccentText = Color::Rgb8(48, 30, 6);
inline constexpr Color kSecondary = Color::Rgb8(74, 102, 160);
inline constexpr Color kPositive = Color::Rgb8(72, 196, 122);
inline constexpr Color kNegative = Color::Rgb8(226, 88, 80);
inline constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.35f};

inline constexpr int kTitleSize = 96;
inline constexpr int kHeadingSize = 72;
inline constexpr int kButtonSize = 56;
inline constexpr int kBodySize = 44;
inline constexpr int kSmallSize = 36;

inline constexpr float kButtonRoundness = 0.45f;
inline constexpr float kPanelRoundness = 0.12f;
inline constexpr float kShadowOffset = 10.0f;
}  // namespace ScreenStyle
