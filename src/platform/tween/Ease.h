#pragma once

/// Easing curves of the tweens: each maps progress t (0 to 1) to the fraction of the way from
/// the start value to the end value.
enum class Ease {
    Linear,   ///< f(t) = t
    BackOut,  ///< passes the end by about 10 % near t = 0.58 and settles back
    BackIn,   ///< first moves about 10 % backwards (lowest near t = 0.42), then speeds to the end
};

namespace Easing {
/// The overshoot constant s of the back curves.
inline constexpr float kBackOvershoot = 1.70158f;

/// f(t) for the curve; t is clamped to [0, 1]. BackOut: 1 + (t − 1)² · ((s + 1)(t − 1) + s);
/// BackIn: t² · ((s + 1) t − s).
float Evaluate(Ease ease, float t);
}  // namespace Easing
