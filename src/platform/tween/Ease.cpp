/*
 * Computes the curve value for a tween's progress; only the input is clamped, since the back
 * curves must leave the range 0 to 1.
 */
#include "platform/tween/Ease.h"

#include <algorithm>

float Easing::Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float s = kBackOvershoot;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::BackOut: {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((s + 1.0f) * u + s);
        }
        case Ease::BackIn:
            return t * t * ((s + 1.0f) * t - s);
    }
    return t;
}
