#pragma once

#include <utility>
#include <vector>

#include "platform/Math.h"

/// Keyframes of a value over time in seconds: linear between keys, the first value before
/// the first key and the last after the last. Keys are kept in time order.
template <class T>
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<std::pair<float, T>> keyframes) {
        for (const auto& k : keyframes) Add(k.first, k.second);
    }

    AnimationCurve& Add(float time, T value) {
        auto it = keys.begin();
        while (it != keys.end() && it->first <= time) ++it;
        keys.insert(it, {time, value});
        return *this;
    }
    bool Empty() const { return keys.empty(); }
    /// The time of the last key (0 when empty).
    float Length() const { return keys.empty() ? 0.0f : keys.back().first; }

    T Evaluate(float time) const {
        if (keys.empty()) return T{};
        if (time <= keys.front().first) return keys.front().second;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (time <= keys[i].first) {
                const auto& [t0, v0] = keys[i - 1];
                const auto& [t1, v1] = keys[i];
                const float f = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
                return Blend(v0, v1, f);
            }
        }
        return keys.back().second;
    }

private:
    static float Blend(float a, float b, float f) { return a + (b - a) * f; }
    static Color Blend(Color a, Color b, float f) { return a.Lerp(b, f); }

    std::vector<std::pair<float, T>> keys;
};
