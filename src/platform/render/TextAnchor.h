#pragma once

/// Where a text sits: in its rectangle (UI labels) or around its position (world labels).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

namespace TextAnchors {
/// 0 left, 0.5 centre, 1 right.
inline float Horizontal(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// 0 top, 0.5 middle, 1 bottom.
inline float Vertical(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}
}  // namespace TextAnchors
