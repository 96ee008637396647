#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Math.h"
#include "platform/tween/Ease.h"

class GameObject;

/// What a tween animates.
enum class TweenKind {
    ScaleFrom,  ///< set the local scale to "scale" at once, then animate back to the scale it had
    ScaleTo,    ///< animate the local scale to "scale"
    MoveFrom,   ///< set x to "x" at once (local x with "islocal"), then animate back to where it was
    MoveTo,     ///< animate x to "x" (local x with "islocal"); y and z stay
    Value,      ///< animate a number from "From" to "To", delivered to the "onupdate" value operation
};

/// How a tween runs: `TweenOptions(0.35f).Curve(Ease::BackOut).Local().RealTime()`.
struct TweenOptions {
    float time = 1.0f;  ///< duration in seconds (0: ends at its first step)
    Ease ease = Ease::Linear;
    bool isLocal = false;              ///< moves work on the local x (in the parent's space)
    bool ignoreTimeScale = false;      ///< advance by real time, so it runs at time scale 0
    std::function<void()> onComplete;  ///< called once after the last step; not when replaced

    TweenOptions() = default;
    explicit TweenOptions(float seconds) : time(seconds) {}
    TweenOptions& Curve(Ease e) {
        ease = e;
        return *this;
    }
    TweenOptions& Local(bool on = true) {
        isLocal = on;
        return *this;
    }
    TweenOptions& RealTime(bool on = true) {
        ignoreTimeScale = on;
        return *this;
    }
    TweenOptions& OnComplete(std::function<void()> done) {
        onComplete = std::move(done);
        return *this;
    }
};

/// Identifies a running tween; 0 is no tween.
using TweenId = std::uint64_t;

/// Keyed arguments of a tween request. Keys are matched without regard to case, so "time" and
/// "Time" are one key. Known keys: "scale" (Vec3), "x" (float), "islocal" (bool), "time"
/// (float), "easetype" (Ease), "ignoretimescale" (bool), "from" and "to" (float), "onupdate"
/// (operation name).
class TweenArgs {
public:
    using Value = std::variant<float, bool, Vec3, Ease, std::string>;

    TweenArgs& Set(std::string_view key, Value value);
    TweenArgs& Set(std::string_view key, bool value) { return Set(key, Value(value)); }
    TweenArgs& Set(std::string_view key, int value) { return Set(key, Value(static_cast<float>(value))); }
    TweenArgs& Set(std::string_view key, double value) { return Set(key, Value(static_cast<float>(value))); }
    TweenArgs& Set(std::string_view key, const char* value) { return Set(key, Value(std::string(value))); }

    /// The value under the key, or null when it is absent or of another type.
    template <class T>
    const T* Get(std::string_view key) const {
        const Value* v = Find(key);
        return v ? std::get_if<T>(v) : nullptr;
    }
    bool Has(std::string_view key) const { return Find(key) != nullptr; }

private:
    const Value* Find(std::string_view key) const;
    std::vector<std::pair<std::string, Value>> entries;  // keys in lower case
};

/// Starts tweens on scene objects. Tweens advance once a frame (before the components' per-frame
/// steps) while their target is active in the hierarchy; a tween made for an inactive object
/// waits until it is activated. A destroyed target ends its tweens without a completion call.
///
/// A new tween replaces the running tween of the same target and property: scales replace
/// scales, moves replace moves, and a value tween replaces the running value tween with the
/// same operation name. The replaced tween stops where it is and its onComplete is not called.
namespace Tween {
TweenId ScaleFrom(GameObject& target, Vec3 scale, TweenOptions options);
TweenId ScaleTo(GameObject& target, Vec3 scale, TweenOptions options);
TweenId MoveFrom(GameObject& target, float x, TweenOptions options);
TweenId MoveTo(GameObject& target, float x, TweenOptions options);
/// Every step calls `GameObject::SendValue(onUpdate, value)` on the target; the last step
/// delivers exactly `to`.
TweenId Value(GameObject& target, float from, float to, std::string onUpdate, TweenOptions options);

/// The same requests from a keyed table. Returns 0 and says why in `error` when an argument
/// that the kind needs is missing or has the wrong type.
TweenId Request(GameObject& target, TweenKind kind, const TweenArgs& args, std::string* error = nullptr);

bool IsRunning(TweenId id);
/// Stops the tween where it is, without its completion call.
void Stop(TweenId id);
/// Stops every tween of the target.
void StopAll(GameObject& target);
/// How many tweens of the target are running.
int Count(const GameObject& target);
}  // namespace Tween
