/*
 * Front end of the tweens: it resolves start and end values when a tween is made and hands them to
 * the TweenSystem of the target's scene, which does the animating. The typed functions all end in
 * Submit, and Request reads a keyed table and calls the typed functions. Starting a tween goes
 * through GetSystem, while queries and stops use FindSystem and treat a scene without a tween
 * system as one with no tweens.
 */
#include "platform/tween/Tween.h"

#include <cctype>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/tween/TweenSystem.h"

namespace {
// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string_view key) {
    std::string out(key);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Null when there is no engine or its current scene has no tween system, so asking about a tween
// creates nothing.
TweenSystem* CurrentSystem() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().CurrentScene().FindSystem<TweenSystem>();
}

/// Hands a tween to the target's scene: between `from` and `to` (scales or numbers by kind).
TweenId Submit(GameObject& target, TweenKind kind, Vec3 from, Vec3 to, std::string onUpdate,
               TweenOptions options) {
    // Both pairs are filled whatever the kind. Scale tweens read only the Vec3 pair; moves and
    // values travel in the x component and read only the float pair.
    TweenSystem::Request request;
    request.target = &target;
    request.kind = kind;
    request.fromScale = from;
    request.toScale = to;
    request.from = from.x;
    request.to = to.x;
    request.onUpdate = std::move(onUpdate);
    request.options = std::move(options);
    return target.GetScene().GetSystem<TweenSystem>().Add(std::move(request));
}
}  // namespace

TweenArgs& TweenArgs::Set(std::string_view key, Value value) {
    // Keys are stored in lower case and compared with a lowered key, so setting "Time" after
    // "time" overwrites the one entry instead of adding a second.
    std::string lower = Lower(key);
    for (auto& [k, v] : entries) {
        if (k == lower) {
            v = std::move(value);
            return *this;
        }
    }
    entries.emplace_back(std::move(lower), std::move(value));
    return *this;
}

const TweenArgs::Value* TweenArgs::Find(std::string_view key) const {
    const std::string lower = Lower(key);
    for (const auto& [k, v] : entries) {
        if (k == lower) return &v;
    }
    return nullptr;
}

namespace Tween {

TweenId ScaleFrom(GameObject& target, Vec3 scale, TweenOptions options) {
    // The end has to be read before the next line overwrites the scale. The start is applied at
    // once, so the object does not show its old scale until the first step.
    const Vec3 end = target.LocalScale();
    target.SetLocalScale(scale);
    return Submit(target, TweenKind::ScaleFrom, scale, end, {}, std::move(options));
}

TweenId ScaleTo(GameObject& target, Vec3 scale, TweenOptions options) {
    return Submit(target, TweenKind::ScaleTo, target.LocalScale(), scale, {}, std::move(options));
}

TweenId MoveFrom(GameObject& target, float x, TweenOptions options) {
    // Same order as in ScaleFrom: remember where the object is, then move it. Reading and writing
    // must use the same space, or the tween would end at a different place.
    const float end = TweenSystem::X(target, options.isLocal);
    TweenSystem::SetX(target, x, options.isLocal);
    return Submit(target, TweenKind::MoveFrom, {x, 0, 0}, {end, 0, 0}, {}, std::move(options));
}

TweenId MoveTo(GameObject& target, float x, TweenOptions options) {
    // The arguments may be evaluated in any order; moving the options leaves the bool isLocal
    // unchanged, so X reads the right space either way.
    return Submit(target, TweenKind::MoveTo, {TweenSystem::X(target, options.isLocal), 0, 0}, {x, 0, 0}, {},
                  std::move(options));
}

TweenId Value(GameObject& target, float from, float to, std::string onUpdate, TweenOptions options) {
    return Submit(target, TweenKind::Value, {from, 0, 0}, {to, 0, 0}, std::move(onUpdate),
                  std::move(options));
}

// Checks the arguments before touching the target, so a refused request returns 0 and leaves the
// object as it was.
TweenId Request(GameObject& target, TweenKind kind, const TweenArgs& args, std::string* error) {
    auto fail = [&](const char* what) -> TweenId {
        if (error) *error = what;
        return 0;
    };
    TweenOptions options;
    // Get gives null for a wrong type as well as for a missing key, so an optional argument of the
    // wrong type silently keeps its default: "time" given as a string leaves 1 second.
    if (const float* t = args.Get<float>("time")) options.time = *t;
    if (const Ease* e = args.Get<Ease>("easetype")) options.ease = *e;
    if (const bool* l = args.Get<bool>("islocal")) options.isLocal = *l;
    if (const bool* r = args.Get<bool>("ignoretimescale")) options.ignoreTimeScale = *r;

    switch (kind) {
        case TweenKind::ScaleFrom:
        case TweenKind::ScaleTo: {
            const Vec3* scale = args.Get<Vec3>("scale");
            if (!scale) return fail("a scale tween needs \"scale\" as a Vec3");
            return kind == TweenKind::ScaleFrom ? ScaleFrom(target, *scale, std::move(options))
                                                : ScaleTo(target, *scale, std::move(options));
        }
        case TweenKind::MoveFrom:
        case TweenKind::MoveTo: {
            const float* x = args.Get<float>("x");
            if (!x) return fail("a move tween needs \"x\" as a number");
            return kind == TweenKind::MoveFrom ? MoveFrom(target, *x, std::move(options))
                                               : MoveTo(target, *x, std::move(options));
        }
        case TweenKind::Value: {
            const float* from = args.Get<float>("from");
            const float* to = args.Get<float>("to");
            const std::string* op = args.Get<std::string>("onupdate");
            if (!from || !to) return fail("a value tween needs \"From\" and \"To\" as numbers");
            // The name must not be empty: it selects the operation that receives each number, and
            // it also decides which running value tween is replaced.
            if (!op || op->empty())
                return fail("a value tween needs \"onupdate\", the name of a value operation");
            return Value(target, *from, *to, *op, std::move(options));
        }
    }
    return fail("unknown tween kind");
}

// Ids are counted separately by each scene's system, so an id is looked up in the current scene
// only. StopAll and Count use the target's own scene instead.
bool IsRunning(TweenId id) {
    const TweenSystem* s = CurrentSystem();
    return s != nullptr && s->IsRunning(id);
}

void Stop(TweenId id) {
    if (TweenSystem* s = CurrentSystem()) s->Stop(id);
}

void StopAll(GameObject& target) {
    if (TweenSystem* s = target.GetScene().FindSystem<TweenSystem>()) s->StopAll(target);
}

int Count(const GameObject& target) {
    const TweenSystem* s = target.GetScene().FindSystem<TweenSystem>();
    return s ? s->Count(target) : 0;
}

}  // namespace Tween
